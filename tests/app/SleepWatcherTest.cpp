// Sleep and wake against a fake login manager on a private session bus (run under dbus-run-session).
#include "app/SleepWatcher.h"
#include "fakes/RunEventsUntil.h"


#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace quorvel;

namespace {
// logind's Manager as far as the watcher uses it: each inhibitor is the write end of a pipe, and the
// read end tells when the last copy was closed.
class FakeLogin1 final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogin1() override
    {
        for (const int fd : readEnds)
            ::close(fd);
    }
    // Non-blocking poll on the read end: POLLHUP appears only once every copy of the write end is
    // closed, which is how a released inhibitor shows here.
    bool isReleased(std::size_t inhibitor) const
    {
        pollfd entry{readEnds.at(inhibitor), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP);
    }
    // Indexed in the order Inhibit was called, so 0 is the first inhibitor and 1 the one taken
    // after wake.
    std::vector<int> readEnds;
    // Each entry records "what/mode" exactly as the caller passed them.
    QStringList modes;

public slots:
    // The who and why arguments are ignored. When pipe() fails, an empty descriptor is returned.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&, const QString& mode)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        readEnds.push_back(ends[0]);
        modes << what + "/" + mode;
        QDBusUnixFileDescriptor inhibitor(ends[1]);  // a copy; ours closes now
        ::close(ends[1]);
        return inhibitor;
    }

signals:
    // Exported on the bus: true announces sleep, and false announces wake.
    void PrepareForSleep(bool start);
};

using fakes::runEventsUntil;
} // namespace

// The fake service owns the login manager's name through its own connection, while the watcher
// uses the default session connection. The watcher must first take one sleep/delay inhibitor. On a
// sleep announcement it runs the sleep step while still holding it, then releases it. On wake it
// runs the wake step and takes a second inhibitor, which it keeps.
TEST(SleepWatcher, HoldsADelayInhibitorUntilTheSleepStepsRanAndTakesANewOneAtWake)
{
    // A connection of its own keeps the fake service a separate bus peer from the watcher.
    auto service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-login1"));
    ASSERT_TRUE(service.isConnected()) << "run under dbus-run-session";
    FakeLogin1 login1;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    std::vector<std::string> steps;
    app::SleepWatcher watcher(
        QDBusConnection::sessionBus(),
        [&] { steps.push_back(login1.isReleased(0) ? "sleep without inhibitor" : "sleep"); },
        [&] { steps.push_back("wake"); });
    ASSERT_TRUE(watcher.isWatching());
    ASSERT_TRUE(runEventsUntil([&] { return watcher.holdsInhibitor(); }));
    EXPECT_EQ(login1.modes, QStringList{"sleep/delay"});
    EXPECT_FALSE(login1.isReleased(0));

    emit login1.PrepareForSleep(true);
    ASSERT_TRUE(runEventsUntil([&] { return !steps.empty(); }));
    EXPECT_EQ(steps, std::vector<std::string>{"sleep"});
    EXPECT_TRUE(runEventsUntil([&] { return login1.isReleased(0); }));

    emit login1.PrepareForSleep(false);
    // Waits for both the watcher's report and a second pipe, so the new inhibitor came from a
    // fresh Inhibit call.
    ASSERT_TRUE(runEventsUntil([&] { return watcher.holdsInhibitor() && login1.readEnds.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"sleep", "wake"}));
    EXPECT_FALSE(login1.isReleased(1));
    service.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

// A connection object named for a connection that was never opened is not connected. The watcher
// then neither watches nor holds an inhibitor, and runs no step.
TEST(SleepWatcher, WithoutABusItOnlyLogs)
{
    const QDBusConnection none(QStringLiteral("no-such-connection"));
    bool ran = false;
    app::SleepWatcher watcher(none, [&] { ran = true; }, [&] { ran = true; });
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_FALSE(watcher.holdsInhibitor());
    EXPECT_FALSE(ran);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Created after InitGoogleTest has taken its own flags; the event loop and D-Bus need this
    // application object.
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

#include "SleepWatcherTest.moc"
