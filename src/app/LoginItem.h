#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace quorvel::app {

// The launcher's identifier: the program's desktop identifier followed by "AutoLauncher". It names
// the autostart entry, so it is one constant and never computed from the running program.
inline constexpr std::string_view kAutoLauncherIdentifier = "quorvelAutoLauncher";
inline constexpr std::string_view kAutoLauncherProgram = "quorvel-autolauncher";

// Start at login: an XDG autostart entry that runs the launcher installed beside this program.
class LoginItem {
public:
    // $XDG_CONFIG_HOME/autostart and the launcher beside the running program.
    LoginItem();
    LoginItem(QString autostartFolder, QString launcherPath);

    // Writes (atomically) or removes the entry. Answers why it could not, or nothing when it did.
    std::optional<QString> setEnabled(bool enabled) const;
    // Whether an entry exists that the desktop will start ("Hidden=true" means removed).
    bool isEnabled() const;

    QString entryPath() const;

private:
    std::optional<QString> writeEntry() const;

    QString autostartFolder_;
    QString launcherPath_;
};

// One Exec argument by the Desktop Entry rules: quoted, with its reserved characters escaped and the
// value's own escapes applied; nothing for a text that cannot be one (control characters).
std::optional<QString> desktopExecArgument(const QString& argument);

} // namespace quorvel::app
