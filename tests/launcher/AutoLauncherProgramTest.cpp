/*
 * Runs the built launcher program end to end under xvfb-run, in a session whose xdg-open only
 * records its arguments. A shell wrapper starts the launcher in the background, writes its pid
 * under the session home and waits, so the test can probe and stop it by pid. The test checks
 * three things: exactly one request for the quorvel scheme, the launcher still alive after it, and
 * the wrapper ending once the launcher is terminated.
 */
#include "fakes/BuildPaths.h"
#include "fakes/DesktopSession.h"
#include "fakes/RunEventsUntil.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using quorvel::test::DesktopSession;

// The real launcher on a virtual X server, with a recording xdg-open first on its PATH: the desktop
// opener Qt uses when no desktop environment is known.
TEST(AutoLauncherProgram, OnAnXServerCallsTheDesktopOpenerOnceWithTheSchemeAndStaysRunning)
{
    // QCoreApplication keeps argc and argv for its lifetime, so they must outlive it; statics do.
    static int argc = 1;
    static char name[] = "launcher_e2e_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    DesktopSession session;
    // Each call appends its arguments as one line to $HOME/opened, so the number of lines is the
    // number of opens.
    session.addProgram(QStringLiteral("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/opened\"\n");
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess xvfb;
    xvfb.setProcessEnvironment(environment);
    // The launcher path follows the script and becomes $0. The trailing wait keeps the shell, and
    // so xvfb-run, alive until the launcher ends.
    xvfb.start(QStringLiteral("xvfb-run"),
               {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("\"$0\" & echo $! > \"$HOME/launcher.pid\"; wait"),
                QString::fromUtf8(build_paths::autoLauncherProgram)});
    ASSERT_TRUE(xvfb.waitForStarted());

    // Waiting for a newline avoids reading a half-written line; on timeout, xvfb-run's stderr is
    // shown.
    ASSERT_TRUE(quorvel::fakes::runEventsUntil([&] { return session.read(QStringLiteral("home/opened")).endsWith('\n'); }))
        << xvfb.readAllStandardError().toStdString();
    const pid_t launcher = session.read(QStringLiteral("home/launcher.pid")).trimmed().toInt();
    ASSERT_GT(launcher, 0);
    // Signal 0 delivers nothing and only tests that the process still exists.
    EXPECT_EQ(::kill(launcher, 0), 0) << "the launcher ended after its request";

    ::kill(launcher, SIGTERM);
    // SIGTERM ends the launcher, which releases the shell's wait and lets xvfb-run exit within ten
    // seconds.
    EXPECT_TRUE(xvfb.waitForFinished(10'000));
    EXPECT_EQ(session.read(QStringLiteral("home/opened")), QByteArray("quorvel://\n"));
}
