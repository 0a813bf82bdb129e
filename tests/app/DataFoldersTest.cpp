/*
 * Checks where the note and recording folders are made under the program's data folder, and that
 * their paths are stored in user defaults as file URLs. It also checks that every folder is open
 * to its owner alone. Each test points XDG_DATA_HOME at a temporary folder before asking for the
 * data folder. main sets the application and organisation names before any test runs.
 */
#include "app/DataFolders.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace quorvel;
using namespace quorvel::app;

namespace {
// The program's data folder under a temporary XDG data home.
class DataFoldersTest : public ::testing::Test {
protected:
    DataFoldersTest()
    {
        // Must come before appDataDirectory, so the data folder lands inside the temporary home.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        dataFolder = platform::appDataDirectory();
    }
    std::filesystem::path storedPath(std::string_view key) const
    {
        // A missing key becomes an empty URL, which fails the isLocalFile check.
        const auto url = QUrl(QString::fromStdString(defaults.stringForKey(key).value_or("")));
        EXPECT_TRUE(url.isLocalFile()) << key;
        return url.toLocalFile().toStdString();
    }

    QTemporaryDir home;
    std::filesystem::path dataFolder;
    platform::InMemoryUserDefaults defaults;
};
} // namespace

TEST_F(DataFoldersTest, TwoAccountsShareTheNotebookFolderAndGetRecordingFoldersOfTheirOwn)
{
    // rfind at position 0 tests whether the temporary home is a prefix of the data folder.
    ASSERT_EQ(dataFolder.string().rfind(home.path().toStdString(), 0), 0u);
    const struct {
        const char* account;
        const char* folder;
    } cases[] = {
        {"u1", "eqWjn7_emZ2VwFH3aoJbyg=="},
        {"alice@example.com", "ovxpX+CVXk6pcUnzKGkn36D_RqXiOKYc2zHYMiFXcKo="},
        {"Guest", "Guest"},
    };
    for (const auto& c : cases) {
        // The note folder is the same NoteData for every account. Recordings get a TavoData
        // subfolder named by tavoFolderName: "Guest" is kept as it is, and other accounts get a
        // different text.
        EXPECT_EQ(makeNoteDataDirectory(dataFolder, defaults), dataFolder / "NoteData");
        EXPECT_EQ(storedPath("noteDataDestination"), dataFolder / "NoteData");
        const auto recordings = makeTavoDataDirectory(dataFolder, c.account, defaults);
        ASSERT_TRUE(recordings) << c.account;
        EXPECT_EQ(*recordings, dataFolder / "TavoData" / c.folder);
        EXPECT_TRUE(std::filesystem::is_directory(*recordings));
        EXPECT_EQ(storedPath("tavoPenDataDestination"), *recordings);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder / "NoteData"));
}

TEST_F(DataFoldersTest, TheDataFoldersAreTheUsersAloneAndLooserOnesAreTightened)
{
    namespace fs = std::filesystem;
    // Masking drops the special bits, so only the owner, group and others permission bits are
    // compared.
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; };
    const fs::path recordings = *makeTavoDataDirectory(dataFolder, "u1", defaults);
    const fs::path folders[] = {dataFolder, makeNoteDataDirectory(dataFolder, defaults), dataFolder / "TavoData", recordings};
    for (const fs::path& folder : folders)
        EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;

    // As an older version left them: the next start tightens them.
    for (const fs::path& folder : folders)
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
    // Calling appDataDirectory again also tightens the data folder itself.
    platform::appDataDirectory();
    makeNoteDataDirectory(dataFolder, defaults);
    makeTavoDataDirectory(dataFolder, "u1", defaults);
    for (const fs::path& folder : folders)
        EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;
}

TEST_F(DataFoldersTest, AFolderThatCannotBeMadeIsStillStored)
{
    // A file where the recordings' parent folder belongs.
    std::filesystem::create_directories(dataFolder);
    { std::ofstream(dataFolder / "TavoData") << "not a folder"; }
    const auto recordings = makeTavoDataDirectory(dataFolder, "u1", defaults);
    // The result is still a path rather than nullopt, and that path is stored.
    ASSERT_TRUE(recordings);
    EXPECT_FALSE(std::filesystem::exists(*recordings));
    EXPECT_EQ(storedPath("tavoPenDataDestination"), *recordings);
}

TEST(TavoFolderName, AnAccountTextNeverBecomesAPath)
{
    // An account text shaped like a path gives a plain folder name with no separators.
    EXPECT_EQ(tavoFolderName("../../etc"), "3SNLXGM88C8aTU0k8eBABA==");
    EXPECT_EQ(tavoFolderName("Guest"), "Guest");
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Made after InitGoogleTest. The names must be set before any test asks for the data folder.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    return RUN_ALL_TESTS();
}
