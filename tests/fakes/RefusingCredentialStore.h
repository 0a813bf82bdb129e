#pragma once

#include "platform/MainQueue.h"
#include "shell/credentials/CredentialStore.h"

namespace quorvel::fakes {

// A keyring that opens but, while `refusing`, keeps nothing: every write is taken in memory and
// refused later, on the main queue, as a keyring without a default collection answers.
class RefusingCredentialStore final : public shell::CredentialStore {
public:
    bool refusing = true;  // main thread

    void load(Loaded done) override
    {
        if (done)
            platform::postToMain([done] { done(true); });
    }

protected:
    void persist(const shell::CredentialSet&, Kept kept) override
    {
        if (kept)
            platform::postToMain([kept, keeps = !refusing] { kept(keeps); });
    }
};

} // namespace quorvel::fakes
