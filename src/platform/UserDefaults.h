#pragma once

#include "platform/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

class KeyObservers;

// Keeps a key observer registered while it lives; destroying or resetting it removes the observer.
// A write already under way on another thread may still call it once, so an observer holds what it
// touches weakly.
class KeyObservation {
public:
    KeyObservation() = default;
    KeyObservation(std::weak_ptr<KeyObservers> observers, std::uint64_t token);
    ~KeyObservation() { reset(); }
    KeyObservation(KeyObservation&& other) noexcept { *this = std::move(other); }
    KeyObservation& operator=(KeyObservation&& other) noexcept;
    void reset();

private:
    std::weak_ptr<KeyObservers> observers_;
    std::uint64_t token_ = 0;
};

// Settings and small state under text keys. A key that was never set answers its registered
// default, or nothing.
class UserDefaults {
public:
    UserDefaults();
    virtual ~UserDefaults() = default;

    void registerDefaults(const ValueMap& defaults);

    Value value(std::string_view key) const;
    // Both call the key's observers afterwards, on the writer's thread.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    // Calls `observer` after every write or removal of the key, from whichever thread made it.
    [[nodiscard]] KeyObservation observe(std::string_view key, std::function<void()> observer);
    virtual void synchronize() {}

    bool boolForKey(std::string_view key) const;  // false when absent or not a bool
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Timestamp> dateForKey(std::string_view key) const;
    // The dictionary of texts under the key; none when absent or a value of another kind.
    std::optional<TextDictionary> storedDictionary(std::string_view key) const;

protected:
    // Stored values only; the registered defaults are layered above.
    virtual std::optional<Value> stored(std::string_view key) const = 0;
    virtual void store(std::string_view key, Value value) = 0;
    virtual void erase(std::string_view key) = 0;

private:
    mutable std::mutex registeredMutex_;
    ValueMap registered_;
    const std::shared_ptr<KeyObservers> observers_;
};

class InMemoryUserDefaults final : public UserDefaults {
protected:
    std::optional<Value> stored(std::string_view key) const override;
    void store(std::string_view key, Value value) override;
    void erase(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    ValueMap values_;
};

} // namespace quorvel::platform
