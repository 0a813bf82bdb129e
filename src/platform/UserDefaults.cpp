#include "platform/UserDefaults.h"

namespace quorvel::platform {
namespace {
std::mutex standardMutex;
std::shared_ptr<UserDefaults>& standardInstance()
{
    static std::shared_ptr<UserDefaults> instance = std::make_shared<InMemoryUserDefaults>();
    return instance;
}
} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    std::lock_guard lock(standardMutex);
    return standardInstance();
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults)
{
    std::lock_guard lock(standardMutex);
    standardInstance() = std::move(defaults);
}

void UserDefaults::registerDefaults(const ValueMap& defaults)
{
    std::lock_guard lock(registeredMutex_);
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

Value UserDefaults::value(std::string_view key) const
{
    if (auto value = stored(key))
        return *value;
    std::lock_guard lock(registeredMutex_);
    const auto it = registered_.find(key);
    return it == registered_.end() ? Value{} : it->second;
}

void UserDefaults::set(std::string_view key, Value value)
{
    store(key, std::move(value));
}

void UserDefaults::remove(std::string_view key)
{
    erase(key);
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    return valueAs<bool>(value(key)).value_or(false);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    return valueAs<std::string>(value(key));
}

std::optional<Timestamp> UserDefaults::dateForKey(std::string_view key) const
{
    return valueAs<Timestamp>(value(key));
}

std::optional<TextDictionary> UserDefaults::storedDictionary(std::string_view key) const
{
    return valueAs<TextDictionary>(value(key));
}

std::optional<Value> InMemoryUserDefaults::stored(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void InMemoryUserDefaults::store(std::string_view key, Value value)
{
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void InMemoryUserDefaults::erase(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

} // namespace quorvel::platform
