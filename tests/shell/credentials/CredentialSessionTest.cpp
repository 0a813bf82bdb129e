// The private credential file and the keyring hand credentials to each other, each step in a desktop
// session of its own: the session bus, its keyring daemon and the probe standing in for the program.
#include "fakes/BuildPaths.h"
#include "fakes/DesktopSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

using namespace quorvel;

namespace {

struct SessionRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs `script` with sh on a session bus of its own in `desktop`, the credential probe as "$0".
// The script starts the keyring daemon it wants: one never set up has no default collection to store
// into; an unlocked one makes and opens a "login" collection, kept in the session's home from one
// run to the next, beside the in-memory "session" collection that goes with the daemon.
// `default_collection PATH` points the keyring's default at another collection, "/" at none, while
// everything stored stays readable. `show KEY` prints " VALUE", `has_file` " +file" or " -file".
SessionRun runInSession(const test::DesktopSession& desktop, const QString& script)
{
    QProcess session;
    session.setProcessEnvironment(desktop.environment());
    session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("default_collection() { dbus-send --session --dest=org.freedesktop.secrets"
                                  " --print-reply=literal /org/freedesktop/secrets"
                                  " org.freedesktop.Secret.Service.SetAlias string:default objpath:\"$1\" >/dev/null; }\n"
                                  "show() { printf ' '; \"$0\" read \"$1\"; }\n"
                                  "has_file() { test -e \"$XDG_DATA_HOME/Quorvel/Quorvel/credentials.json\""
                                  " && printf ' +file' || printf ' -file'; }\n")
                       + script,
                   QString::fromUtf8(build_paths::credentialProbe)});
    if (!session.waitForFinished(90'000))
        return {};
    return {session.exitCode(), session.readAllStandardOutput(), session.readAllStandardError()};
}

const QString kKeyringNeverSetUp = QStringLiteral("gnome-keyring-daemon --components=secrets --start >/dev/null 2>&1\n");
const QString kKeyringUnlocked =
    QStringLiteral("printf quorvel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null\n");
const QString kCredentialFile = QStringLiteral("data/Quorvel/Quorvel/credentials.json");

} // namespace

TEST(CredentialSession, WhatTheFileKeptWithoutADefaultCollectionMovesIntoTheKeyringOnceItIsUnlocked)
{
    const test::DesktopSession desktop;
    SessionRun run = runInSession(desktop, kKeyringNeverSetUp + QStringLiteral(R"(
        "$0" write user1_a1b2_password 1234 && "$0" write loginAccountsInfo '{"Guest":"Guest"}')"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(QFile::exists(desktop.path(kCredentialFile)));

    run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"(
        "$0" read user1_a1b2_password && echo && "$0" read loginAccountsInfo)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray("1234\n{\"Guest\":\"Guest\"}"));
    EXPECT_FALSE(QFile::exists(desktop.path(kCredentialFile)));

    // The file gone, the keyring alone answers.
    run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"("$0" read user1_a1b2_password)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray("1234"));
}

TEST(CredentialSession, AKeyringThatReadsButCannotStoreKeepsWhatItReadAndTheFilesNewerValuesWinOverIt)
{
    // The daemon's in-memory "session" collection takes each start's set while it is the default; with
    // no default left it still reads, and every write-back is refused. Logout forgets that collection,
    // so the file stays whichever of the two is the default.
    const test::DesktopSession desktop;
    const SessionRun run = runInSession(desktop, kKeyringNeverSetUp + QStringLiteral(R"(
        default_collection /org/freedesktop/secrets/collection/session
        "$0" write user1_a1b2_password 1111 && "$0" write user1_e5f6_password 3333 || exit 1
        default_collection /
        printf 'refusing:'; show user1_e5f6_password
        "$0" write user1_a1b2_password 2222 && "$0" write user1_c3d4_password 5678 || exit 2
        show user1_a1b2_password; has_file
        default_collection /org/freedesktop/secrets/collection/session
        printf '\nsession:'; show user1_a1b2_password; show user1_c3d4_password; show user1_e5f6_password; has_file)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray("refusing: 3333 2222 +file\nsession: 2222 5678 3333 +file"));
}

TEST(CredentialSession, TheSessionCollectionLeavesThemInTheFileAndASignOutThereStaysAfterTheMerge)
{
    const test::DesktopSession desktop;
    SessionRun run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"(
        "$0" write loginAccountsInfo '{"Guest":"Guest"}' || exit 1
        default_collection /org/freedesktop/secrets/collection/session
        "$0" write user1_a1b2_password 1234 && "$0" remove loginAccountsInfo || exit 2
        show user1_a1b2_password; show loginAccountsInfo; has_file)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray(" 1234 (absent) +file"));

    // The next login: the default is still the session collection, new and empty, and the file carries
    // them over. Once the default is the login collection, the file is merged into it and goes: the
    // last read finds the login collection alone without the entry.
    run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"(
        show user1_a1b2_password; show loginAccountsInfo; has_file
        default_collection /org/freedesktop/secrets/collection/login
        printf '\nlogin:'; show user1_a1b2_password; show loginAccountsInfo; has_file; show loginAccountsInfo)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray(" 1234 (absent) +file\nlogin: 1234 (absent) -file (absent)"));
}

TEST(CredentialSession, AWriteAndARemovalAfterTheKeyringRefusedMidSessionAreFoundAtTheNextStart)
{
    // One program run throughout: "ask" hands the probe a command and prints its answer, 0 once a
    // fresh store agrees.
    const test::DesktopSession desktop;
    SessionRun run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"(
        mkfifo "$HOME/commands" "$HOME/answers"
        "$0" serve <"$HOME/commands" >"$HOME/answers" &
        exec 3>"$HOME/commands" 4<"$HOME/answers"
        ask() { echo "$*" >&3; read -r answer <&4; printf ' %s' "$answer"; }
        ask write user1_a1b2_password 1111; ask write loginAccountsInfo signed-in; has_file
        default_collection /
        ask write user1_a1b2_password 2222; has_file; ask remove loginAccountsInfo
        exec 3>&-; wait $! || exit 1)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray(" 0 0 -file 0 +file 0")) << run.errors.toStdString();

    run = runInSession(desktop, kKeyringUnlocked + QStringLiteral(R"(
        show user1_a1b2_password; show loginAccountsInfo; has_file)"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray(" 2222 (absent) -file")) << run.errors.toStdString();
}
