#pragma once

#include "shell/Synchronizer.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::fakes {

// The synchronisation as the windows reach it, recorded. Handle requests wait in `pending` until the
// test answers them, or get `answerAtOnce` when it is set.
class FakeSynchronizer final : public shell::Synchronizer {
public:
    void createUserDataHandle(std::function<void(bool created)> done) override
    {
        if (answerAtOnce) {
            if (done)
                done(*answerAtOnce);
            return;
        }
        pending.push_back(std::move(done));
    }
    void startSynchronize() override { ++runs; }
    void cancelSynchronize() override
    {
        ++cancels;
        if (onCancel)
            onCancel();
    }

    void resetBackOff() override { ++backOffResets; }
    bool isSignInNeeded() const override { return signInNeeded; }

    std::optional<bool> answerAtOnce;
    bool signInNeeded = false;
    int backOffResets = 0;
    std::vector<std::function<void(bool created)>> pending;
    int runs = 0;
    int cancels = 0;
    std::function<void()> onCancel;
};

} // namespace quorvel::fakes
