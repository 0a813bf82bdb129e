// On a session bus (see in_session.sh): desktop notifications reach a fake notification service,
// and the credential store keeps a password in the keyring from one process to the next.
#include "fakes/BuildPaths.h"
#include "gallery/WidgetTests.h"
#include "shell/desktop/DesktopNotifications.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QVariantMap>

#include <vector>

using namespace quorvel;

namespace {

// Answers Notify with ids 7, 8, ... and records every call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call. Only the fields the test checks are kept; the replaced id, icon,
    // actions and timeout are dropped.
    struct Notified {
        QString application;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    // Calls in the order they arrived. The id handed back for a call is its position here plus 7.
    std::vector<Notified> notified;
    // Ids passed to CloseNotification, in the order the closes arrived.
    std::vector<uint> closed;

public slots:
    // The parameters follow the order of the Notifications method: application name, replaced id,
    // icon, summary, body, actions, hints, timeout. Only Q_SCRIPTABLE slots are exported, because
    // of ExportScriptableSlots at registration.
    Q_SCRIPTABLE uint Notify(const QString& application, uint, const QString&, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        notified.push_back({application, summary, body, hints});
        // The first call makes the size 1 and answers 7; the second answers 8. These are the ids
        // the test expects back in closed.
        return 6 + static_cast<uint>(notified.size());
    }
    Q_SCRIPTABLE void CloseNotification(uint id) { closed.push_back(id); }
};

} // namespace

TEST(SessionBus, NotificationsAreTitledClosedAtQuitAndCarryNoSound)
{
    // QtDBus delivers replies and incoming calls through the event loop, so the application object
    // must exist before any bus work.
    test::widgetApplication();
    // A named connection of its own owns the service name. The client's calls then travel through
    // the bus daemon to a separate unique name, as they would to a real notification server.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    FakeNotificationService service;
    // Registered at the well-known object path; without that path the client's calls would find no
    // object.
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportScriptableSlots));
    // Fails when another connection already owns the name, for example a real notification daemon.
    // That is why the test needs the private session bus.
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    shell::DesktopNotifications notifications;
    // With an empty title the summary falls back to the product name. The second argument becomes
    // the first line of the body, and the body's markup is escaped.
    notifications.show(QString(), QStringLiteral("Pen-A"), QStringLiteral("connected <b>now</b>"));
    notifications.show(QStringLiteral("Battery"), QString(), QStringLiteral("low"));
    // Notify is answered asynchronously. deliveredCount only reaches 2 once both replies have come
    // back.
    ASSERT_TRUE(test::processEventsUntil([&] { return notifications.deliveredCount() == 2; }));
    ASSERT_EQ(service.notified.size(), 2u);
    EXPECT_EQ(service.notified[0].summary, QStringLiteral("Quorvel"));
    EXPECT_EQ(service.notified[0].application, QStringLiteral("Quorvel"));
    // The angle brackets arrive escaped, so a server that renders body markup shows them
    // literally.
    EXPECT_EQ(service.notified[0].body, QStringLiteral("Pen-A\nconnected &lt;b&gt;now&lt;/b&gt;"));
    // Every notification asks the server to play no sound of its own.
    EXPECT_EQ(service.notified[0].hints.value(QStringLiteral("suppress-sound")).toBool(), true);
    EXPECT_EQ(service.notified[1].summary, QStringLiteral("Battery"));

    // One CloseNotification is expected for each delivered notification, with the id its Notify
    // reply gave.
    notifications.closeDelivered();
    ASSERT_TRUE(test::processEventsUntil([&] { return service.closed.size() == 2; }));
    // Seeing 7 and 8 proves the ids came from the service's replies and not from a counter in the
    // client.
    EXPECT_EQ(service.closed, (std::vector<uint>{7, 8}));
    // Dropping the named connection also gives up the service name.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
}

TEST(SessionBus, APasswordWrittenByOneProcessIsReadByTheNextFromTheKeyring)
{
    QProcess writer;
    // The probe is a separate program. Running it twice gives two processes, so the read cannot be
    // served from memory left by the write.
    writer.start(QString::fromUtf8(build_paths::credentialProbe), {QStringLiteral("write"), QStringLiteral("user1_a1b2_password"),
                                                            QStringLiteral("1234")});
    ASSERT_TRUE(writer.waitForFinished(30'000));
    // On failure, the probe's stderr is printed with the assertion.
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    QProcess reader;
    reader.start(QString::fromUtf8(build_paths::credentialProbe), {QStringLiteral("read"), QStringLiteral("user1_a1b2_password")});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    EXPECT_EQ(reader.exitCode(), 0);
    // The output is exactly the stored password, with no trailing newline.
    EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("1234"));

    // The keyring holds it: no credentials file beside the program's data.
    QDirIterator files(qEnvironmentVariable("XDG_DATA_HOME"), {QStringLiteral("credentials.json")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The message, and so files.next(), is only evaluated when the expectation fails. It names the
    // file that was found.
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

TEST(SessionBus, AKeyringWithoutADefaultCollectionGivesWayToThePrivateFile)
{
    // A session of its own whose keyring daemon runs but was never set up: it has no default
    // collection to store into, so the write would ask the user to create one and fail.
    QTemporaryDir home;
    // Empty data, config and runtime folders stand in for the user's own, so no existing keyring
    // data is visible.
    for (const char* folder : {"data", "config", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    // The runtime folder is set to owner-only mode 0700, the mode the XDG base directory rules ask
    // of XDG_RUNTIME_DIR. Programs may reject a runtime folder with a looser mode.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A copy of this process's environment, with the home and XDG paths pointed into the temporary
    // folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    QProcess session;
    session.setProcessEnvironment(environment);
    // dbus-run-session gives the script a bus of its own. In sh -c, "$0" is the first argument
    // after the script, here the probe's path. Each && step runs only if the previous one
    // succeeded, so a failed write skips the read.
    session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("gnome-keyring-daemon --components=secrets --start >/dev/null 2>&1"
                                  " && \"$0\" write user1_a1b2_password 1234 && \"$0\" read user1_a1b2_password"),
                   QString::fromUtf8(build_paths::credentialProbe)});
    // The limit is longer than in the other test because the daemon has to start first.
    ASSERT_TRUE(session.waitForFinished(60'000));
    ASSERT_EQ(session.exitCode(), 0) << session.readAllStandardError().toStdString();
    EXPECT_EQ(session.readAllStandardOutput(), QByteArray("1234"));

    // The fallback file's expected location under XDG_DATA_HOME.
    const QString file = home.filePath(QStringLiteral("data/Quorvel/Quorvel/credentials.json"));
    ASSERT_TRUE(QFile::exists(file));
    // 0x7777 keeps only Qt's permission flags, whose hex digits are owner, user, group and other.
    // The expected value allows read and write for the owner and current user only: nothing for
    // group or other, and no execute.
    EXPECT_EQ(QFile::permissions(file) & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                     | QFileDevice::WriteUser);
}

#include "SessionBusTest.moc"
