#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

namespace quorvel::platform {

// User defaults kept in the program's QSettings file, readable by this user alone (mode 0600). Each value is stored as text with a type tag,
// because the INI form would otherwise read every value back as text.
class SettingsUserDefaults final : public UserDefaults {
public:
    SettingsUserDefaults();  // the program's own settings file
    explicit SettingsUserDefaults(const QString& fileName);

    void synchronize() override;

    static QString encode(const Value& value);
    static Value decode(const QString& text);

protected:
    std::optional<Value> stored(std::string_view key) const override;
    void store(std::string_view key, Value value) override;
    void erase(std::string_view key) override;

private:
    void makeFilePrivate();

    mutable std::mutex mutex_;
    mutable QSettings settings_;
};

} // namespace quorvel::platform
