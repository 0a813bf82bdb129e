/*
 * Tests of LoginItem, which turns an autostart desktop entry for a launcher program on and off,
 * and of desktopExecArgument, which quotes a path for the entry's Exec line. Each fixture works
 * under its own QTemporaryDir: makeLauncher places an executable shell script there, entry reads
 * back the written file, and validates runs desktop-file-validate on it. setEnabled returns
 * nullopt when it succeeds and a message when it fails.
 */
#include "app/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using quorvel::app::desktopExecArgument;
using quorvel::app::LoginItem;

namespace {

class LoginItemTest : public ::testing::Test {
protected:
    // A launcher program at a path of the test's choosing.
    QString makeLauncher(const QString& folder)
    {
        // mkpath also creates nested folders, such as "My Tools/100% \"pens\"", in a single call.
        QDir().mkpath(root.filePath(folder));
        const QString path = root.filePath(folder + QStringLiteral("/quorvel-autolauncher"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QByteArray entry(const LoginItem& item)
    {
        QFile file(item.entryPath());
        // A missing or unreadable entry reads back as an empty array, so contains() checks on it
        // fail rather than crash.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool validates(const QString& path)
    {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        // Passing needs a normal exit with status 0 and no output at all, so warnings printed
        // alongside a zero exit also fail the check.
        return validate.waitForFinished() && validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0 &&
               validate.readAll().isEmpty();
    }

    QTemporaryDir root;
    // The folder isn't created here: setEnabled must create config/autostart itself, and the tests
    // that need it to exist beforehand make it.
    QString autostart = root.filePath(QStringLiteral("config/autostart"));
};

} // namespace

TEST_F(LoginItemTest, OnWritesAValidEntryForTheLauncherAndOffRemovesIt)
{
    const LoginItem item(autostart, makeLauncher(QStringLiteral("bin")));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.entryPath(), autostart + QStringLiteral("/quorvelAutoLauncher.desktop"));

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(entry(item).contains("\nExec=\"" + root.filePath(QStringLiteral("bin/quorvel-autolauncher")).toUtf8() +
                                     "\"\n"));
    EXPECT_TRUE(validates(item.entryPath()));
    EXPECT_EQ(item.setEnabled(true), std::nullopt);  // writing again replaces it

    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.setEnabled(false), std::nullopt);  // nothing to remove is no failure
}

TEST_F(LoginItemTest, ALauncherPathWithBlanksIsQuotedAndStillValid)
{
    const LoginItem item(autostart, makeLauncher(QStringLiteral("My Tools/100% \"pens\"")));
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    // In the file, the folder 100% "pens" appears with % doubled and each quote written as two
    // backslashes and a quote; the C++ literal doubles every backslash once more.
    const QByteArray expected = "\nExec=\"" + root.path().toUtf8() + "/My Tools/100%% \\\\\"pens\\\\\"/quorvel-autolauncher\"\n";
    EXPECT_TRUE(entry(item).contains(expected)) << entry(item).toStdString();
    EXPECT_TRUE(validates(item.entryPath()));
}

TEST_F(LoginItemTest, HiddenEntriesCountAsOff)
{
    const LoginItem item(autostart, makeLauncher(QStringLiteral("bin")));
    QDir().mkpath(autostart);
    // The key must be read as Hidden=true both with and without blanks around the '='.
    for (const QByteArray& hidden : {QByteArray("Hidden=true"), QByteArray("Hidden = true")}) {
        QFile file(item.entryPath());
        file.open(QIODevice::WriteOnly);
        file.write("[Desktop Entry]\nType=Application\nName=x\nExec=x\n" + hidden + "\n");
        file.close();
        EXPECT_FALSE(item.isEnabled()) << hidden.toStdString();
    }
    QFile file(item.entryPath());
    file.open(QIODevice::WriteOnly);
    // Hidden=true in a later group doesn't count: only the [Desktop Entry] group's Hidden=false
    // decides.
    file.write("[Desktop Entry]\nHidden=false\n[Desktop Action x]\nHidden=true\n");
    file.close();
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(LoginItemTest, FailuresAreReportedAndLeaveNoEntry)
{
    const LoginItem noLauncher(autostart, root.filePath(QStringLiteral("nowhere/quorvel-autolauncher")));
    const std::optional<QString> missing = noLauncher.setEnabled(true);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->contains(QStringLiteral("nowhere/quorvel-autolauncher")));
    EXPECT_FALSE(noLauncher.isEnabled());

    // An autostart "folder" that is a plain file defeats root too.
    QDir().mkpath(root.filePath(QStringLiteral("config")));
    QFile plain(autostart);
    plain.open(QIODevice::WriteOnly);
    plain.close();
    const LoginItem blocked(autostart, makeLauncher(QStringLiteral("bin")));
    // A non-empty optional holds the failure message; here the test checks only that one came
    // back.
    EXPECT_TRUE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());
}

TEST_F(LoginItemTest, AReadOnlyFolderIsReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QDir().mkpath(autostart);
    QFile::setPermissions(autostart, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const LoginItem item(autostart, makeLauncher(QStringLiteral("bin")));
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_FALSE(item.isEnabled());
    QFile::setPermissions(autostart, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DesktopExecArgument, QuotesAndEscapesByTheDesktopEntryRules)
{
    const struct {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"/usr/bin/quorvel-autolauncher", "\"/usr/bin/quorvel-autolauncher\""},
        {"/opt/My Apps/launcher", "\"/opt/My Apps/launcher\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/$HOME/`x`", "\"/\\\\$HOME/\\\\`x\\\\`\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/100%", "\"/100%%\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.expected)) << c.argument;
    // A newline or a tab in the path gets no quoted form; the result is nullopt.
    EXPECT_EQ(desktopExecArgument(QStringLiteral("/a\nb")), std::nullopt);
    EXPECT_EQ(desktopExecArgument(QStringLiteral("/a\tb")), std::nullopt);
}
