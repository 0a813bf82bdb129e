#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorvel::test {

// A user's desktop session in a temporary folder: its own home, XDG folders and runtime folder, and
// none of the caller's desktop, so programs started with environment() touch nothing of the machine.
class DesktopSession {
public:
    DesktopSession()
    {
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "bin"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        ::chmod(path("runtime").toLocal8Bit().constData(), 0700);
        // The maker's services on a loopback port where nothing answers: a program started here asks
        // nothing of the network.
        QDir(path(QStringLiteral("config"))).mkpath(QStringLiteral("Quorvel"));
        QFile services(path(QStringLiteral("config/Quorvel/services.json")));
        if (services.open(QIODevice::WriteOnly))
            services.write(R"({"accountServiceAddress": "http://127.0.0.1:9", "noteServerAddress": "http://127.0.0.1:9",
                               "commonStorageAddress": "http://127.0.0.1:9", "firmwareServerAddress": "http://127.0.0.1:9"})");
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QUORVEL_UDEV_RULES_DIR"), path(QStringLiteral("udev")));
        environment.insert(QStringLiteral("PATH"),
                           path(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        return environment;
    }

    // An executable script in the session's bin folder, found on its PATH before the system's.
    void addProgram(const QString& name, const QByteArray& script) const
    {
        QFile file(path(QStringLiteral("bin/") + name));
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir root;
};

} // namespace quorvel::test
