/*
 * Turns start-at-login on and off by writing or deleting a desktop entry in the autostart folder
 * that runs the launcher beside the program. Enabling goes through writeEntry, which checks the
 * launcher, quotes its path with desktopExecArgument and writes the entry in one commit; isEnabled
 * reads it back and treats Hidden=true in its main group as no entry. Both paths can be injected
 * through the second constructor.
 */
#include "app/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvel::app {
namespace {

QString entryFileName()
{
    // Gives "quorvelAutoLauncher.desktop".
    return QString::fromLatin1(kAutoLauncherIdentifier.data(), qsizetype(kAutoLauncherIdentifier.size())) +
           QStringLiteral(".desktop");
}

bool isHiddenEntry(const QByteArray& contents)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Each group header resets the flag, so Hidden keys in any other group are ignored.
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Hidden")) {
            const QList<QByteArray> pair = line.split('=');
            // Only an exact Hidden=true, with blanks allowed around either side, hides the entry;
            // Hidden=false or a value holding a second '=' does not.
            if (pair.size() == 2 && pair[0].trimmed() == "Hidden" && pair[1].trimmed() == "true")
                return true;
        }
    }
    return false;
}

} // namespace

LoginItem::LoginItem()
    : LoginItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
                QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                    QString::fromLatin1(kAutoLauncherProgram.data(), qsizetype(kAutoLauncherProgram.size())))
{
}

LoginItem::LoginItem(QString autostartFolder, QString launcherPath)
    : autostartFolder_(std::move(autostartFolder)), launcherPath_(std::move(launcherPath))
{
}

QString LoginItem::entryPath() const
{
    return autostartFolder_ + QLatin1Char('/') + entryFileName();
}

std::optional<QString> LoginItem::setEnabled(bool enabled) const
{
    if (enabled)
        return writeEntry();
    QFile entry(entryPath());
    // An entry that is already gone counts as disabled, not as a failure.
    if (!entry.exists() || entry.remove())
        return std::nullopt;
    return QStringLiteral("Cannot remove %1: %2").arg(entryPath(), entry.errorString());
}

bool LoginItem::isEnabled() const
{
    QFile entry(entryPath());
    // A missing or unreadable entry reads as disabled.
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    return !isHiddenEntry(entry.readAll());
}

std::optional<QString> LoginItem::writeEntry() const
{
    const QFileInfo launcher(launcherPath_);
    // The launcher and its quoting are checked before any folder or file is touched, so these
    // failures leave the autostart folder as it was.
    if (!launcher.isFile() || !launcher.isExecutable())
        return QStringLiteral("The launcher %1 is missing").arg(launcherPath_);
    const std::optional<QString> exec = desktopExecArgument(launcher.absoluteFilePath());
    if (!exec)
        return QStringLiteral("The launcher's path %1 cannot be started by the desktop").arg(launcherPath_);
    if (!QDir().mkpath(autostartFolder_))
        return QStringLiteral("Cannot create the folder %1").arg(autostartFolder_);

    QSaveFile entry(entryPath());
    if (!entry.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(entryPath(), entry.errorString());
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel Auto Launcher\n"
                                        "Comment=Starts Quorvel at login\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(*exec);
    entry.write(text.toUtf8());
    // QSaveFile replaces the old entry only on commit, so a failed write leaves any previous entry
    // in place.
    if (!entry.commit())
        return QStringLiteral("Cannot write %1: %2").arg(entryPath(), entry.errorString());
    return std::nullopt;
}

std::optional<QString> desktopExecArgument(const QString& argument)
{
    // For /opt/a b$ the loop yields "/opt/a b\$" and the replace below yields "/opt/a b\\$"; 50%
    // ends as "50%%".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Control characters, newline and tab included, cannot be carried in an Exec value, so the
        // whole argument is refused.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The quoting above is read after the value's own escapes: backslashes double once more, and a
    // percent sign would otherwise start a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

} // namespace quorvel::app
