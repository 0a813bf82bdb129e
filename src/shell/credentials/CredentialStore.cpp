/*
 * The shared in-memory state behind every credential store, plus a backend that keeps nothing.
 * Each public call takes mutex_ and works on set_. write and remove call persist while still
 * holding the lock, so a backend receives changes in call order. loaded() and unavailable()
 * replace the whole set after a backend's load.
 */
#include "shell/credentials/CredentialStore.h"

#include "platform/MainQueue.h"

namespace quorvel::shell {
namespace {

// Nothing is saved: load and persist only report true, through postToMain.
class InMemoryCredentialStore final : public CredentialStore {
public:
    void load(Loaded done) override
    {
        if (done)
            platform::postToMain([done] { done(true); });
    }

protected:
    void persist(const CredentialSet&, Kept kept) override
    {
        if (kept)
            platform::postToMain([kept = std::move(kept)] { kept(true); });
    }
};

} // namespace

std::optional<std::string> CredentialStore::read(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = set_.values.find(key);
    // An unavailable store answers none even for a key it holds; unavailable() also clears the
    // set.
    if (!available_ || found == set_.values.end())
        return std::nullopt;
    return found->second;
}

bool CredentialStore::write(std::string_view key, std::string value, Kept kept)
{
    std::lock_guard lock(mutex_);
    if (!available_)
        return false;
    // Writing a key clears its removal mark, so the persisted set carries it as a value again.
    if (const auto marked = set_.removed.find(key); marked != set_.removed.end())
        set_.removed.erase(marked);
    set_.values.insert_or_assign(std::string(key), std::move(value));
    persist(set_, std::move(kept));
    return true;
}

bool CredentialStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (!available_)
        return false;
    // A key absent here is marked all the same: a keyring this start could not read may still hold it,
    // and the mark keeps the merge into that keyring from bringing it back.
    const auto found = set_.values.find(key);
    // changed stays true when a present key is erased; for an absent key it is true only when the
    // mark is new, so removing the same absent key twice persists only once.
    bool changed = true;
    if (found != set_.values.end()) {
        set_.removed.insert(found->first);
        set_.values.erase(found);
    } else {
        changed = set_.removed.insert(std::string(key)).second;
    }
    if (changed)
        persist(set_, {});
    return true;
}

bool CredentialStore::isAvailable() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

void CredentialStore::loaded(Values values, CredentialKeys removed)
{
    std::lock_guard lock(mutex_);
    set_ = {std::move(values), std::move(removed)};
    // available_ also starts out true, so a store answers from its empty set before load()
    // finishes.
    available_ = true;
}

void CredentialStore::unavailable()
{
    std::lock_guard lock(mutex_);
    set_ = {};
    available_ = false;
}

std::shared_ptr<CredentialStore> CredentialStore::makeInMemory()
{
    return std::make_shared<InMemoryCredentialStore>();
}

} // namespace quorvel::shell
