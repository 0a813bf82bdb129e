// The program as processes: one instance per user, links handed over, signals and kills, an
// unopenable database, and the desktop entry's installation and removal.
#include "account/GoogleLoginDataFunction.h"
#include "app/LoginItem.h"
#include "app/ProgramProcess.h"
#include "fakes/BuildPaths.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/DesktopSession.h"
#include "fakes/RunEventsUntil.h"
#include "gallery/WidgetTests.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/credentials/FileCredentialStore.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

using namespace quorvel;
using app::test::ProgramProcess;
using quorvel::test::DesktopSession;

namespace {

const QString kProgram = QString::fromUtf8(build_paths::quorvelProgram);
const QString kProbe = QString::fromUtf8(build_paths::quorvelProbe);

// Where the program keeps its database in this session (the application data folder of Quorvel).
QString databasePath(const DesktopSession& session)
{
    return session.path(QStringLiteral("data/Quorvel/Quorvel/default.realm"));
}

QProcessEnvironment with(const char* name, const char* value)
{
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return extra;
}

// One of the scripts/ programs, run in the session with the variables in extra; answers its exit status,
// with its error output on failure.
int runScript(const DesktopSession& session, const QString& name, const QStringList& arguments, QString* errors = nullptr,
              const QProcessEnvironment& extra = {})
{
    QProcess script;
    QProcessEnvironment environment = session.environment();
    environment.insert(extra);
    script.setProcessEnvironment(environment);
    script.start(QString::fromUtf8(build_paths::sourceDir) + QStringLiteral("/scripts/") + name, arguments);
    if (!script.waitForFinished(20'000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(script.readAllStandardError());
    return script.exitCode();
}

// The session's PATH without one of the system's programs: every other one it finds, the first of each
// name, linked into the folder given.
QProcessEnvironment pathWithout(const DesktopSession& session, const QString& missing, const QTemporaryDir& folder)
{
    const QStringList path = session.environment().value(QStringLiteral("PATH")).split(QLatin1Char(':'));
    for (const QString& directory : path)
        for (const QFileInfo& program : QDir(directory).entryInfoList(QDir::Files | QDir::Executable))
            if (program.fileName() != missing)
                QFile::link(program.absoluteFilePath(), folder.filePath(program.fileName()));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PATH"), folder.path());
    return extra;
}

QString schemeHandler(const DesktopSession& session)
{
    QProcess query;
    query.setProcessEnvironment(session.environment());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/quorvel")});
    query.waitForFinished(20'000);
    return QString::fromUtf8(query.readAllStandardOutput().trimmed());
}

// Every file in the session, by its path in it, sorted.
std::set<std::string> sessionFiles(const DesktopSession& session)
{
    const QDir root(QDir::cleanPath(session.path(QStringLiteral("."))));
    std::set<std::string> files;
    QDirIterator found(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext())
        files.insert(root.relativeFilePath(found.next()).toStdString());
    return files;
}

void writeFile(const DesktopSession& session, const std::string& relative)
{
    const QString path = session.path(QString::fromStdString(relative));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("kept");
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override { quorvel::test::widgetApplication(); }
    DesktopSession session;
};

} // namespace

// The later of two starts hands over, however long the first takes to reach its event loop on a busy
// machine: it gets the first's "ok" (exit status 0), not a timeout (1), and opens nothing itself. A few
// rounds show the race of the lock, the socket and the answer.
TEST_F(ProgramProcessTest, OfTwoStartsTogetherOneStaysAndTheOtherHandsOverAndLeaves)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ProgramProcess first(session, kProbe);
        ProgramProcess second(session, kProbe);
        ASSERT_TRUE(fakes::runEventsUntil([&] { return !first.isRunning() || !second.isRunning(); }));
        ProgramProcess& loser = first.isRunning() ? second : first;
        ProgramProcess& winner = first.isRunning() ? first : second;
        EXPECT_EQ(loser.waitForExit(), 0) << loser.errors().toStdString();
        EXPECT_EQ(loser.output(), "handing over\n") << "the later start opened nothing";
        EXPECT_TRUE(winner.waitForLine("pens disconnected")) << winner.errors().toStdString();
        EXPECT_TRUE(winner.isRunning());
        winner.signal(SIGTERM);
        EXPECT_EQ(winner.waitForExit(), 0) << winner.errors().toStdString();
    }
}

TEST_F(ProgramProcessTest, ALaterStartHandsItsLinkToTheFirstsLogin)
{
    ProgramProcess first(session, kProbe);
    ASSERT_TRUE(first.waitForLine("pens disconnected")) << first.errors().toStdString();

    ProgramProcess second(session, kProbe, {QStringLiteral("quorvel://login?code=abc&state=S")});
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(second.output(), "handing over\n") << "the later start opened nothing";
    EXPECT_TRUE(first.waitForLine("authorize abc S login"));

    ProgramProcess bare(session, kProbe, {QStringLiteral("quorvel://")});
    EXPECT_EQ(bare.waitForExit(), 0);
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(first.linesStartingWith("authorize"), 1);
}

TEST_F(ProgramProcessTest, TheRunningProgramHasOneMainThreadSchedulerAndOneNetworkAccessManager)
{
    ProgramProcess running(session, kProbe);
    ASSERT_TRUE(running.waitForLine("pens disconnected")) << running.errors().toStdString();
    EXPECT_TRUE(running.waitForLine("schedulers 1, network access managers 1"));
    running.signal(SIGTERM);
    EXPECT_EQ(running.waitForExit(), 0);
}

TEST_F(ProgramProcessTest, AfterAKillTheNextStartRuns)
{
    ProgramProcess killed(session, kProbe);
    ASSERT_TRUE(killed.waitForLine("pens disconnected"));
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.waitForExit(), std::nullopt);  // killed, not exited

    ProgramProcess next(session, kProbe, {QStringLiteral("quorvel://login?code=k&state=s")});
    ASSERT_TRUE(next.waitForLine("pens disconnected")) << next.errors().toStdString();
    EXPECT_TRUE(next.waitForLine("authorize k s login"));
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitForExit(), 0);
}

// The libraries a start must leave for their first use: FFmpeg (in the media plugin), QtWebEngine (in the
// web-view plugin), QtPdf (in the PDF plugin), QtMultimedia and PulseAudio (in the audio plugin), and
// Qt's image-format plugins, which reading one of Qt's standard icons opens all of.
QStringList heavyLibrariesMappedBy(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable maps")};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        for (const char* library : {"quorvel-media", "libavcodec", "libavformat", "quorvel-webview", "libQt6WebEngine",
                                    "quorvel-pdf", "libQt6Pdf", "quorvel-audio", "libQt6Multimedia", "libpulse", "/imageformats/"}) {
            if (line.contains(library) && !found.contains(QLatin1String(library)))
                found << QLatin1String(library);
        }
    }
    return found;
}

TEST_F(ProgramProcessTest, AStartLoadsNoneOfTheMediaPluginWebViewOrPdfAndRunsWithoutThePlugin)
{
    // The probe sits beside the program and its media plugin; a link to it in a folder of its own
    // is a program without the plugin.
    ASSERT_TRUE(QFileInfo::exists(QFileInfo(kProbe).dir().filePath(QStringLiteral("quorvel-media.so"))));
    QTemporaryDir alone(QFileInfo(kProbe).dir().filePath(QStringLiteral("alone-XXXXXX")));
    const QString probeAlone = alone.filePath(QStringLiteral("quorvel_probe"));
    ASSERT_TRUE(::link(QFile::encodeName(kProbe).constData(), QFile::encodeName(probeAlone).constData()) == 0 ||
                QFile::copy(kProbe, probeAlone));

    for (const QString& program : {kProbe, probeAlone}) {
        SCOPED_TRACE(program.toStdString());
        ProgramProcess running(session, program);
        ASSERT_TRUE(running.waitForLine("pens disconnected")) << running.errors().toStdString();
        EXPECT_EQ(heavyLibrariesMappedBy(running.processId()), QStringList());
        running.signal(SIGTERM);
        EXPECT_EQ(running.waitForExit(), 0) << running.errors().toStdString();
    }
}

TEST_F(ProgramProcessTest, TerminationSignalsRunTheQuitStepsAndEndWithStatusZero)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ProgramProcess running(session, kProbe);
        ASSERT_TRUE(running.waitForLine("pens disconnected")) << running.errors().toStdString();

        const fakes::DefaultDatabaseScope databaseScope;
        ASSERT_EQ(store::configureDatabase(databasePath(session).toStdString(),
                                           std::make_shared<platform::InMemoryUserDefaults>()),
                  std::nullopt);
        store::addMyPen("u1", "9c7bd2000001", "", true, "uuid-1");
        ASSERT_EQ(store::getConnectedPenMacList("u1").size(), 1u);

        running.signal(signal);
        EXPECT_EQ(running.waitForExit(), 0) << running.errors().toStdString();
        EXPECT_EQ(running.linesStartingWith("pens disconnected"), 2);
        EXPECT_TRUE(store::getConnectedPenMacList("u1").empty());
        store::deletePen("9c7bd2000001", "u1");
    }
}

TEST_F(ProgramProcessTest, AnUnopenableDatabaseIsReportedLeftAloneAndEndsWithStatusOne)
{
    QDir().mkpath(QFileInfo(databasePath(session)).path());
    QFile database(databasePath(session));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    const QByteArray garbage(8192, 'x');
    database.write(garbage);
    database.close();

    ProgramProcess running(session, kProbe);
    EXPECT_EQ(running.waitForExit(), 1) << running.errors().toStdString();
    EXPECT_EQ(running.linesStartingWith("alert Quorvel cannot open its database"), 1);  // in the system's English
    EXPECT_EQ(running.linesStartingWith("pens disconnected"), 0);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.readAll(), garbage);
    database.close();

    // A folder where the file belongs.
    ASSERT_TRUE(database.remove());
    ASSERT_TRUE(QDir().mkpath(databasePath(session)));
    ProgramProcess again(session, kProbe);
    EXPECT_EQ(again.waitForExit(), 1) << again.errors().toStdString();
    EXPECT_EQ(again.linesStartingWith("alert Quorvel cannot open its database"), 1);
    EXPECT_TRUE(QFileInfo(databasePath(session)).isDir());
}

TEST_F(ProgramProcessTest, TheProgramWithoutABluetoothAdapterMakesItsDatabaseAtVersionOneAndEndsOnASignal)
{
    ProgramProcess running(session, kProgram);
    ASSERT_TRUE(fakes::runEventsUntil([&] { return QFileInfo::exists(databasePath(session)); }))
        << running.errors().toStdString();
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(databasePath(session).toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    int version = -1;
    ASSERT_TRUE(fakes::runEventsUntil(
        [&] {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                version = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
            return version == 1;
        }));
    sqlite3_close(database);
    EXPECT_TRUE(running.isRunning());
    running.signal(SIGTERM);
    EXPECT_EQ(running.waitForExit(), 0) << running.errors().toStdString();
}

TEST_F(ProgramProcessTest, ASignedInAccountStartsInTheMainViewOnlyWithItsLoginEntry)
{
    // No session bus here: the login entry lives in the private file beside the database.
    for (const bool entryKept : {true, false}) {
        SCOPED_TRACE(entryKept ? "entry kept" : "entry missing");
        DesktopSession fresh;
        const std::filesystem::path credentials = fresh.path(QStringLiteral("data/Quorvel/Quorvel/credentials.json")).toStdString();
        std::filesystem::create_directories(credentials.parent_path());
        {
            auto settings = std::make_shared<platform::SettingsUserDefaults>(fresh.path(QStringLiteral("config/Quorvel/Quorvel.conf")));
            auto file = std::make_shared<shell::FileCredentialStore>(credentials);
            settings->set("isUserAgreedTermsOfUse", true);
            ASSERT_TRUE(account::GoogleLoginDataFunction(settings, file).saveSignIn(
                {"lee@example.com", "a", "r", "Bearer", 1, "j", "s", std::nullopt, "c", "m"}, shell::TessamLoginType::Google));
            file->waitUntilWritten();
            settings->synchronize();
        }
        if (!entryKept)
            std::filesystem::remove(credentials);

        ProgramProcess started(fresh, kProbe);
        ASSERT_TRUE(started.waitForLine(entryKept ? "show main" : "show login")) << started.errors().toStdString();
        EXPECT_EQ(started.linesStartingWith(entryKept ? "show login" : "show main"), 0);
        started.signal(SIGTERM);
        EXPECT_EQ(started.waitForExit(), 0);
    }
}

TEST_F(ProgramProcessTest, ASignalEndsTheProgramEvenDuringAModalAlert)
{
    QDir().mkpath(QFileInfo(databasePath(session)).path());
    QFile database(databasePath(session));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(QByteArray(8192, 'x'));
    database.close();

    ProgramProcess running(session, kProbe, {}, with("QUORVEL_PROBE_MODAL_ALERTS", "1"));
    ASSERT_TRUE(fakes::runEventsUntil([&] { return running.linesStartingWith("alert ") == 1; }));
    EXPECT_TRUE(running.isRunning()) << "the alert waits for the user";
    running.signal(SIGTERM);
    EXPECT_EQ(running.waitForExit(), 0) << running.errors().toStdString();
}

TEST_F(ProgramProcessTest, TheInstalledDesktopEntryHandlesTheScheme)
{
    QString errors;
    ASSERT_EQ(runScript(session, QStringLiteral("install-desktop-entry"), {kProgram}, &errors), 0) << errors.toStdString();

    const QByteArray entry = session.read(QStringLiteral("data/applications/quorvel.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + kProgram.toUtf8() + "\" %u\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/quorvel;\n"));
    // Its icon, where the desktop looks for the entry's Icon=quorvel.
    EXPECT_TRUE(entry.contains("\nIcon=quorvel\n"));
    EXPECT_TRUE(session.read(QStringLiteral("data/icons/hicolor/scalable/apps/quorvel.svg")).startsWith("<svg "));
    // The dongle's rule, where the session's udev reads its rules.
    const QByteArray rule = session.read(QStringLiteral("udev/70-quorvel-pen-dongle.rules"));
    EXPECT_TRUE(rule.contains("TAG+=\"uaccess\""));
    // The modem manager leaves the dongle alone.
    EXPECT_TRUE(rule.contains("ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
    EXPECT_EQ(schemeHandler(session), QStringLiteral("quorvel.desktop"));

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {QString::fromUtf8(build_paths::sourceDir) + QStringLiteral("/resources/desktop/quorvel.desktop")});
    ASSERT_TRUE(validate.waitForFinished(20'000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

// The uninstall leaves the session as it was before the install and the autostart entry that the
// program's own login item wrote; the user's data and settings go only when asked. What other
// programs keep beside ours stays: the applications' cache written before the install for an entry in
// a sub-folder, and a list of defaults that is a link, with another program's default.
TEST_F(ProgramProcessTest, TheUninstallRemovesWhatTheInstallAndTheLoginItemPutThereAndTheDataOnlyWhenPurged)
{
    const std::set<std::string> userFiles = {"config/Quorvel/Quorvel.conf", "config/Quorvel/services.json",
                                             "data/Quorvel/Quorvel/default.realm",
                                             "data/Quorvel/Quorvel/TavoData/Guest/recording.m4a"};
    for (const std::string& file : userFiles)  // the session's services.json among them
        writeFile(session, file);
    ASSERT_EQ(sessionFiles(session), userFiles);
    const auto write = [&](const char* relative, const QByteArray& text) {
        QFile file(session.path(QString::fromLatin1(relative)));
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    write("data/applications/viewers/viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=image/png;\n");
    write("data/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=viewers-viewer.desktop;\n");

    QString errors;
    ASSERT_EQ(runScript(session, QStringLiteral("install-desktop-entry"), {kProgram}, &errors), 0) << errors.toStdString();
    ASSERT_FALSE(app::LoginItem(session.path(QStringLiteral("config/autostart")), kProgram).setEnabled(true));
    // The user keeps the list of defaults in a folder of their own, linked in after the install
    // (which wrote a plain file, there being none).
    const QString list = session.path(QStringLiteral("config/mimeapps.list"));
    const QString kept = session.path(QStringLiteral("home/dotfiles/mimeapps.list"));
    QDir().mkpath(QFileInfo(kept).path());
    ASSERT_TRUE(QFile::rename(list, kept));
    ASSERT_TRUE(QFile::link(kept, list));
    QFile keptList(kept);
    ASSERT_TRUE(keptList.open(QIODevice::Append));
    keptList.write("text/html=browser.desktop\n");
    keptList.close();
    ASSERT_TRUE(session.read(QStringLiteral("config/mimeapps.list")).contains("x-scheme-handler/quorvel=quorvel.desktop\n"));
    const std::set<std::string> othersFiles = {"data/applications/viewers/viewer.desktop", "data/applications/mimeinfo.cache",
                                         "config/mimeapps.list", "home/dotfiles/mimeapps.list"};
    std::set<std::string> remaining = userFiles;
    remaining.insert(othersFiles.begin(), othersFiles.end());
    ASSERT_GT(sessionFiles(session).size(), remaining.size() + 3);

    ASSERT_EQ(runScript(session, QStringLiteral("uninstall"), {}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(sessionFiles(session), remaining);
    EXPECT_EQ(schemeHandler(session), QString());
    EXPECT_EQ(session.read(QStringLiteral("data/applications/mimeinfo.cache")).toStdString(),
              "[MIME Cache]\nimage/png=viewers-viewer.desktop;\n");
    EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), kept.toStdString());
    const QByteArray defaults = session.read(QStringLiteral("home/dotfiles/mimeapps.list"));
    EXPECT_TRUE(defaults.contains("\ntext/html=browser.desktop\n")) << defaults.toStdString();
    EXPECT_FALSE(defaults.contains("quorvel")) << defaults.toStdString();

    ASSERT_EQ(runScript(session, QStringLiteral("uninstall"), {QStringLiteral("--purge")}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(sessionFiles(session), othersFiles);
    EXPECT_NE(runScript(session, QStringLiteral("uninstall"), {QStringLiteral("--everything")}), 0);
}

// A list of defaults that links into the user's dotfiles before the install stays a link through the
// install and the uninstall, and the file it points to keeps another program's default. Without
// update-desktop-database the uninstall takes our entry out of the applications' cache itself, from the
// line it shares with another handler of the scheme.
TEST_F(ProgramProcessTest, ALinkedListOfDefaultsStaysALinkAndNoCacheNamesTheEntryAfterAnUninstallWithoutTheCacheTool)
{
    const QString list = session.path(QStringLiteral("config/mimeapps.list"));
    const QString kept = session.path(QStringLiteral("home/dot files/mimeapps.list"));
    const QByteArray othersDefaults = "[Default Applications]\ntext/html=browser.desktop\n";
    QDir().mkpath(QFileInfo(kept).path());
    QFile keptList(kept);
    ASSERT_TRUE(keptList.open(QIODevice::WriteOnly));
    keptList.write(othersDefaults);
    keptList.close();
    ASSERT_TRUE(QFile::link(kept, list));
    QDir().mkpath(session.path(QStringLiteral("data/applications")));
    QFile mailer(session.path(QStringLiteral("data/applications/mailer.desktop")));
    ASSERT_TRUE(mailer.open(QIODevice::WriteOnly));
    mailer.write("[Desktop Entry]\nType=Application\nName=Mailer\nExec=mailer %u\nMimeType=x-scheme-handler/quorvel;\n");
    mailer.close();

    QString errors;
    ASSERT_EQ(runScript(session, QStringLiteral("install-desktop-entry"), {kProgram}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), kept.toStdString());
    EXPECT_EQ(session.read(QStringLiteral("home/dot files/mimeapps.list")).toStdString(),
              "[Default Applications]\nx-scheme-handler/quorvel=quorvel.desktop\ntext/html=browser.desktop\n");
    const QString cache = QStringLiteral("data/applications/mimeinfo.cache");
    ASSERT_TRUE(session.read(cache).contains("quorvel.desktop;")) << session.read(cache).toStdString();

    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    ASSERT_EQ(runScript(session, QStringLiteral("uninstall"), {}, &errors,
                        pathWithout(session, QStringLiteral("update-desktop-database"), tools)),
              0)
        << errors.toStdString();
    EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), kept.toStdString());
    EXPECT_EQ(session.read(QStringLiteral("home/dot files/mimeapps.list")), othersDefaults);
    EXPECT_FALSE(QFile::exists(session.path(QStringLiteral("data/applications/quorvel.desktop"))));
    for (const std::string& file : sessionFiles(session)) {
        if (file.ends_with("mimeinfo.cache")) {
            EXPECT_FALSE(session.read(QString::fromStdString(file)).contains("quorvel.desktop")) << file;
        }
    }
    EXPECT_TRUE(session.read(cache).contains("\nx-scheme-handler/quorvel=mailer.desktop;\n")) << session.read(cache).toStdString();
}

// A list of defaults that cannot be edited (here a sed refuses it; root may write anywhere) is named,
// with the line to remove by hand, and left whole; the rest of the uninstall goes on to the end.
TEST_F(ProgramProcessTest, AListOfDefaultsThatCannotBeEditedIsNamedAndTheRestIsRemoved)
{
    QString errors;
    ASSERT_EQ(runScript(session, QStringLiteral("install-desktop-entry"), {kProgram}, &errors), 0) << errors.toStdString();
    const QString list = session.path(QStringLiteral("config/mimeapps.list"));
    const QString kept = session.path(QStringLiteral("home/dotfiles/mimeapps.list"));
    QDir().mkpath(QFileInfo(kept).path());
    ASSERT_TRUE(QFile::rename(list, kept));
    ASSERT_TRUE(QFile::link(kept, list));
    const QByteArray defaults = session.read(QStringLiteral("home/dotfiles/mimeapps.list"));
    ASSERT_TRUE(defaults.contains("x-scheme-handler/quorvel=quorvel.desktop\n"));
    const QString sed = QStandardPaths::findExecutable(QStringLiteral("sed"));
    ASSERT_FALSE(sed.isEmpty());
    session.addProgram(QStringLiteral("sed"),
                       "#!/bin/sh\nfor argument; do\n"
                       "  case \"$argument\" in *mimeapps.list) echo \"sed: couldn't edit $argument\" >&2; exit 4 ;; esac\n"
                       "done\nexec '" + sed.toUtf8() + "' \"$@\"\n");

    ASSERT_EQ(runScript(session, QStringLiteral("uninstall"), {}, &errors), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(kept + QStringLiteral(") could not be edited; remove the line that starts "
                                                      "x-scheme-handler/quorvel=")))
        << errors.toStdString();
    EXPECT_EQ(session.read(QStringLiteral("home/dotfiles/mimeapps.list")), defaults);
    EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), kept.toStdString());
    const std::set<std::string> left = {"bin/sed", "config/Quorvel/services.json", "config/mimeapps.list",
                                        "home/dotfiles/mimeapps.list"};
    EXPECT_EQ(sessionFiles(session), left);
}

// A list of defaults that links onto a full disk (a dotfiles disk, a quota) is never cut short: the
// install and the uninstall each name it, with the line to change by hand, and leave it whole and a
// link. The disk is a 16 KiB tmpfs, filled up, in a user and mount namespace of the run's own, where
// any user may mount one; what the scripts left there is copied out before it goes.
TEST_F(ProgramProcessTest, ALinkedListOfDefaultsOnAFullDiskIsLeftWholeByTheInstallAndTheUninstall)
{
    QByteArray beforeInstall = "[Default Applications]\ntext/html=browser.desktop\n\n[Added Associations]\n";
    for (int type = 0; beforeInstall.size() < 4'000; ++type)
        beforeInstall += "x-test/type" + QByteArray::number(type) + "=viewer.desktop;\n";
    beforeInstall += "# " + QByteArray(4'090 - beforeInstall.size() - 3, 'x') + "\n";
    ASSERT_EQ(beforeInstall.size(), 4'090);
    QByteArray beforeUninstall = beforeInstall;
    beforeUninstall.replace("[Default Applications]\n",
                            "[Default Applications]\nx-scheme-handler/quorvel=quorvel.desktop\n");
    const auto write = [&](const char* relative, const QByteArray& text) {
        QFile file(session.path(QString::fromLatin1(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    ASSERT_TRUE(QDir().mkpath(session.path(QStringLiteral("home/dotfiles"))));
    write("home/before-install.list", beforeInstall);
    write("home/before-uninstall.list", beforeUninstall);
    const QString list = session.path(QStringLiteral("config/mimeapps.list"));
    const QString kept = session.path(QStringLiteral("home/dotfiles/mimeapps.list"));
    ASSERT_TRUE(QFile::link(kept, list));

    const QStringList ownNamespace = {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    QProcess probe;
    probe.start(QStringLiteral("unshare"), ownNamespace + QStringList{QStringLiteral("mount"), QStringLiteral("-t"),
                                                                     QStringLiteral("tmpfs"), QStringLiteral("tmpfs"),
                                                                     session.path(QStringLiteral("home/dotfiles"))});
    if (!probe.waitForFinished(20'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no user and mount namespace of its own here: " << probe.readAllStandardError().toStdString();

    QProcess run;
    run.setProcessEnvironment(session.environment());
    run.start(QStringLiteral("unshare"),
              ownNamespace + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral(R"(
                  disk="$HOME/dotfiles"
                  mount -t tmpfs -o size=16k tmpfs "$disk" || exit 90
                  fill() { rm -f "$disk/filler"; cp "$HOME/$1" "$disk/mimeapps.list" || exit 91
                           cat /dev/zero > "$disk/filler" 2>/dev/null; }
                  fill before-install.list
                  "$0/install-desktop-entry" "$1" >/dev/null; echo "install $?"
                  cp "$disk/mimeapps.list" "$HOME/after-install.list"
                  fill before-uninstall.list
                  "$0/uninstall" >/dev/null; echo "uninstall $?"
                  cp "$disk/mimeapps.list" "$HOME/after-uninstall.list"
                  ls -A "$disk")"),
               QString::fromUtf8(build_paths::sourceDir) + QStringLiteral("/scripts"), kProgram});
    ASSERT_TRUE(run.waitForFinished(60'000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), "install 1\nuninstall 0\nfiller\nmimeapps.list\n");
    EXPECT_EQ(session.read(QStringLiteral("home/after-install.list")), beforeInstall);
    EXPECT_EQ(session.read(QStringLiteral("home/after-uninstall.list")), beforeUninstall);
    EXPECT_TRUE(errors.contains(QStringLiteral("could not be written to ") + kept)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(kept + QStringLiteral(") could not be edited"))) << errors.toStdString();
    EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), kept.toStdString());
}

// A list of defaults that is a link leading to no file: into a folder the install may write, the link
// keeps leading there and the file is made; into a missing folder, or round a loop, the link is left as
// it is, the install names it with the line to add by hand, and the uninstall has nothing to take out.
TEST_F(ProgramProcessTest, AListOfDefaultsThatLinksToNoFileIsFollowedIntoAFolderOrElseLeftAsItIs)
{
    struct Case {
        const char* what;
        const char* linkTarget;  // in the session
        const char* otherLink;   // a link of the same loop, where it is one
        bool written;
    };
    const Case cases[] = {
        {"a link into a folder", "home/dotfiles/mimeapps.list", nullptr, true},
        {"a link into a missing folder", "home/missing/mimeapps.list", nullptr, false},
        {"a loop", "config/loop", "config/mimeapps.list", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopSession fresh;
        QDir().mkpath(fresh.path(QStringLiteral("home/dotfiles")));
        const QString list = fresh.path(QStringLiteral("config/mimeapps.list"));
        const QString target = fresh.path(QString::fromLatin1(c.linkTarget));
        ASSERT_TRUE(QFile::link(target, list));
        if (c.otherLink) {
            ASSERT_TRUE(QFile::link(fresh.path(QString::fromLatin1(c.otherLink)), target));
        }

        QString errors;
        EXPECT_EQ(runScript(fresh, QStringLiteral("install-desktop-entry"), {kProgram}, &errors), c.written ? 0 : 1)
            << errors.toStdString();
        EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), target.toStdString());
        EXPECT_TRUE(QFileInfo::exists(fresh.path(QStringLiteral("data/applications/quorvel.desktop"))));
        if (c.written) {
            EXPECT_EQ(fresh.read(QString::fromLatin1(c.linkTarget)).toStdString(),
                      "[Default Applications]\nx-scheme-handler/quorvel=quorvel.desktop\n");
        } else {
            EXPECT_TRUE(errors.contains(QStringLiteral("could not be written to "))) << errors.toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("add the line x-scheme-handler/quorvel=quorvel.desktop")))
                << errors.toStdString();
            EXPECT_FALSE(QFileInfo::exists(list));
        }

        ASSERT_EQ(runScript(fresh, QStringLiteral("uninstall"), {}, &errors), 0) << errors.toStdString();
        EXPECT_EQ(QFileInfo(list).symLinkTarget().toStdString(), target.toStdString());
        EXPECT_FALSE(QFileInfo::exists(fresh.path(QStringLiteral("data/applications/quorvel.desktop"))));
        if (c.written) {
            EXPECT_FALSE(fresh.read(QString::fromLatin1(c.linkTarget)).contains("quorvel"));
        }
    }
}
