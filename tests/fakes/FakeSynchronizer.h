#pragma once

#include "shell/Synchronizer.h"

#include <functional>
#include <utility>
#include <vector>

namespace quorvel::fakes {

// The synchronisation as the windows reach it, recorded; a handle request answers as told.
class FakeSynchronizer final : public shell::Synchronizer {
public:
    void createUserDataHandle(std::function<void(bool created)> done) override
    {
        ++handleRequests;
        if (done)
            done(handleCreated);
    }
    void startSynchronize() override { ++starts; }
    void cancelSynchronize() override
    {
        ++cancels;
        if (onCancel)
            onCancel();
    }

    bool handleCreated = true;
    int handleRequests = 0;
    int starts = 0;
    int cancels = 0;
    std::function<void()> onCancel;
};

} // namespace quorvel::fakes
