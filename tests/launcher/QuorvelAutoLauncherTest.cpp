#include "launcher/QuorvelAutoLauncherAppDelegate.h"

#include "fakes/RunEventsUntil.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's opener of quorvel:// links.
class FakeOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> requests;
public slots:
    // Qt calls the handler by the slot name given to setUrlHandler, so this name must stay
    // "openUrl".
    void openUrl(const QUrl& url) { requests.append(url); }
};

// Makes one QGuiApplication per process on first use and keeps it, so several tests can share it.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "launcher_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace

TEST(QuorvelAutoLauncher, AsksTheDesktopOnceToOpenTheMainProgramAfterTheLoopStarts)
{
    application();
    FakeOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("quorvel"), &opener, "openUrl");

    quorvel::launcher::QuorvelAutoLauncherAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(opener.requests.isEmpty());  // nothing before the event loop turns

    ASSERT_TRUE(quorvel::fakes::runEventsUntil([&] { return !opener.requests.isEmpty(); }));
    // One more pass lets a second queued request arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(opener.requests.size(), 1);
    EXPECT_EQ(opener.requests.front(), QUrl(QStringLiteral("quorvel://")));
    EXPECT_EQ(opener.requests.front().scheme(), QStringLiteral("quorvel"));

    // The opener is a local, so the handler is unset before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("quorvel"));
}

#include "QuorvelAutoLauncherTest.moc"
