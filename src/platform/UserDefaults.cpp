/*
 * Layers stored values over registered defaults and calls per-key observers after each write or
 * removal. value() asks the subclass's stored() first and only then the registered map. set and
 * remove go through the subclass's store or erase, then call KeyObservers::changed on the writer's
 * thread. Each observation is a token into one shared KeyObservers list, held weakly by
 * KeyObservation, so removal happens only while that list still exists.
 */
#include "platform/UserDefaults.h"

#include <utility>

namespace quorvel::platform {

// The observers of every key of one defaults object. Observations hold it weakly, so one that
// outlives its defaults removes nothing.
class KeyObservers {
public:
    using Observer = std::function<void()>;

    std::uint64_t add(std::string key, Observer observer)
    {
        std::lock_guard lock(mutex_);
        // Tokens start at 1 and only grow, so 0, the token of a default, moved-from or reset
        // observation, never names an entry.
        const std::uint64_t token = nextToken_++;
        // The observer is shared, so changed() can copy the pointers out and call them after
        // unlocking, even if remove() drops the entry meanwhile.
        entries_.push_back({token, std::move(key), std::make_shared<const Observer>(std::move(observer))});
        return token;
    }

    void remove(std::uint64_t token)
    {
        std::lock_guard lock(mutex_);
        // An unknown or already removed token erases nothing.
        std::erase_if(entries_, [token](const Entry& entry) { return entry.token == token; });
    }

    void changed(std::string_view key)
    {
        std::vector<std::shared_ptr<const Observer>> called;
        {
            std::lock_guard lock(mutex_);
            for (const Entry& entry : entries_)
                if (entry.key == key)
                    called.push_back(entry.observer);
        }
        // Outside the lock: an observer may write the defaults or end observations itself.
        for (const auto& observer : called)
            (*observer)();
    }

private:
    struct Entry {
        std::uint64_t token;
        std::string key;
        std::shared_ptr<const Observer> observer;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t nextToken_ = 1;
};

KeyObservation::KeyObservation(std::weak_ptr<KeyObservers> observers, std::uint64_t token)
    : observers_(std::move(observers)), token_(token)
{
}

KeyObservation& KeyObservation::operator=(KeyObservation&& other) noexcept
{
    // Self-move is skipped, since reset() would otherwise end the very observation being kept.
    if (this != &other) {
        reset();
        // The source is emptied, so its own destructor's reset() removes nothing.
        observers_ = std::exchange(other.observers_, {});
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void KeyObservation::reset()
{
    // The exchange empties the weak pointer first, so a second reset does nothing; when the
    // observers are gone already, lock() fails and nothing is removed.
    if (const auto observers = std::exchange(observers_, {}).lock())
        observers->remove(token_);
    token_ = 0;
}

UserDefaults::UserDefaults() : observers_(std::make_shared<KeyObservers>()) {}

void UserDefaults::registerDefaults(const ValueMap& defaults)
{
    std::lock_guard lock(registeredMutex_);
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

Value UserDefaults::value(std::string_view key) const
{
    // A stored value wins even when it holds monostate; only an absent key falls back to the
    // registered default, and an unregistered one to monostate.
    if (auto value = stored(key))
        return *value;
    std::lock_guard lock(registeredMutex_);
    const auto it = registered_.find(key);
    return it == registered_.end() ? Value{} : it->second;
}

void UserDefaults::set(std::string_view key, Value value)
{
    // Observers run after the store, so one that reads the key sees this value unless another
    // write came in between.
    store(key, std::move(value));
    observers_->changed(key);
}

void UserDefaults::remove(std::string_view key)
{
    erase(key);
    observers_->changed(key);
}

KeyObservation UserDefaults::observe(std::string_view key, std::function<void()> observer)
{
    return KeyObservation(observers_, observers_->add(std::string(key), std::move(observer)));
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
    // Erasing an absent key changes nothing, yet remove() still calls the key's observers.
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

} // namespace quorvel::platform
