#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

// A fresh profile for one run of the program, offscreen: a new database, the settings of a returning
// user who agreed to the terms of use (a first launch shows only the terms window, which needs the
// maker's service), no account, so the window opens on the login view; the maker's services are a loopback port where nothing answers.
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
        QFile settings(folder_.filePath(QStringLiteral("config/Quorvel/Quorvel.conf")));
        if (settings.open(QIODevice::WriteOnly))
            // In the settings file's typed form: the terms agreed, and the flags and language every
            // start sets, as a returning user's earlier start left them.
            settings.write("[General]\nisUserAgreedTermsOfUse=b:1\nterminateAfterSynchronize=b:0\n"
                           "inkServerSynchronizeState=s:none\nisInkServerSynchronizeStateObserving=b:0\n"
                           "defaultLanguageDefined=b:1\nsupportingAppLanguage=i:1\n");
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
