#include "shell/credentials/CredentialStore.h"

#include "platform/MainQueue.h"

namespace quorvel::shell {
namespace {

class InMemoryCredentialStore final : public CredentialStore {
public:
    void load(Loaded done) override
    {
        if (done)
            platform::postToMain([done] { done(true); });
    }

protected:
    void persist(const Values&, Kept kept) override
    {
        if (kept)
            platform::postToMain([kept = std::move(kept)] { kept(true); });
    }
};

} // namespace

std::optional<std::string> CredentialStore::read(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (!available_ || found == values_.end())
        return std::nullopt;
    return found->second;
}

bool CredentialStore::write(std::string_view key, std::string value, Kept kept)
{
    std::lock_guard lock(mutex_);
    if (!available_)
        return false;
    values_.insert_or_assign(std::string(key), std::move(value));
    persist(values_, std::move(kept));
    return true;
}

bool CredentialStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (!available_)
        return false;
    const auto found = values_.find(key);
    if (found != values_.end()) {
        values_.erase(found);
        persist(values_, {});
    }
    return true;
}

bool CredentialStore::isAvailable() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

void CredentialStore::loaded(Values values)
{
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
    available_ = true;
}

void CredentialStore::unavailable()
{
    std::lock_guard lock(mutex_);
    values_.clear();
    available_ = false;
}

std::shared_ptr<CredentialStore> CredentialStore::makeInMemory()
{
    return std::make_shared<InMemoryCredentialStore>();
}

} // namespace quorvel::shell
