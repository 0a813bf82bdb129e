#pragma once

#include "platform/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Settings and small state under text keys. A key that was never set answers its registered
// default, or nothing.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The program's instance; an in-memory one until the program installs its own.
    static std::shared_ptr<UserDefaults> standard();
    static void setStandard(std::shared_ptr<UserDefaults> defaults);

    void registerDefaults(const ValueMap& defaults);

    Value value(std::string_view key) const;
    void set(std::string_view key, Value value);
    void remove(std::string_view key);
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
