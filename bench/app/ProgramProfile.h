#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

// A fresh, empty profile for one run of the program, offscreen: every start is a first launch with
// a new database, and the maker's services are a loopback port where nothing answers.
class ProgramProfile {
public:
    ProgramProfile()
    {
        for (const char* folder : {"config", "data", "cache", "runtime"})
            QDir(folder_.path()).mkpath(QString::fromLatin1(folder));
        ::chmod(folder_.filePath(QStringLiteral("runtime")).toLocal8Bit().constData(), 0700);
        QDir(folder_.filePath(QStringLiteral("config"))).mkpath(QStringLiteral("Quorvel"));
        QFile services(folder_.filePath(QStringLiteral("config/Quorvel/services.json")));
        if (services.open(QIODevice::WriteOnly))
            services.write(R"({"accountServiceAddress": "http://127.0.0.1:9", "noteServerAddress": "http://127.0.0.1:9",
                               "commonStorageAddress": "http://127.0.0.1:9", "firmwareServerAddress": "http://127.0.0.1:9"})");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return environment;
    }

private:
    QTemporaryDir folder_;
};
