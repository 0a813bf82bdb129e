// The credential store's cache, its private file and the settings file's mode.
#include "gallery/WidgetTests.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/credentials/FileCredentialStore.h"
#include "shell/credentials/KeyringCredentialStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

using namespace quorvel;
using namespace quorvel::shell;
namespace fs = std::filesystem;

namespace {

// Keeps only the permission bits, including setuid, setgid and sticky, so a comparison with
// kOwnerReadWrite (0600) fails on any extra bit; fs::status follows a symlink to its target.
fs::perms modeOf(const fs::path& path)
{
    return fs::status(path).permissions() & fs::perms::mask;
}

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// Loads a store and waits for its answer.
std::optional<bool> loadAndWait(CredentialStore& store)
{
    // The store answers through the callback, possibly on a later turn of the event loop, so
    // events are pumped until the optional holds a value; a test then compares it with true or
    // false.
    std::optional<bool> available;
    store.load([&](bool ok) { available = ok; });
    test::processEventsUntil([&] { return available.has_value(); });
    return available;
}

// Each test gets its own temporary folder, removed with the fixture, and the application exists
// before any store is made.
class CredentialFile : public ::testing::Test {
protected:
    void SetUp() override { test::widgetApplication(); }
    fs::path file() const { return fs::path(folder_.path().toStdString()) / "credentials.json"; }

    // Every call makes a new store on the same path, which is how a test stands in for the
    // program's next start reading what the last one left.
    std::shared_ptr<FileCredentialStore> freshStore() const { return std::make_shared<FileCredentialStore>(file()); }

    QTemporaryDir folder_;
};

} // namespace

// An empty string is a stored value distinct from std::nullopt; only remove() brings back the
// absent state.
TEST(CredentialStore, AnEmptyValueIsAValueAndRemovalMakesItAbsent)
{
    const auto store = CredentialStore::makeInMemory();
    EXPECT_EQ(store->read("user1_M_password"), std::nullopt);
    EXPECT_TRUE(store->write("user1_M_password", ""));
    EXPECT_EQ(store->read("user1_M_password"), "");
    EXPECT_TRUE(store->write("user1_M_password", "1234"));
    EXPECT_EQ(store->read("user1_M_password"), "1234");
    EXPECT_TRUE(store->remove("user1_M_password"));
    EXPECT_EQ(store->read("user1_M_password"), std::nullopt);
}

TEST_F(CredentialFile, IsCreatedPrivateAndReadBackByTheNextStore)
{
    {
        // The inner scope ends the first store before the next one loads the file.
        const auto store = freshStore();
        EXPECT_EQ(loadAndWait(*store), true);
        // Loading with no file succeeds and creates nothing; the file appears only once there is
        // something to keep.
        EXPECT_FALSE(fs::exists(file()));  // nothing to keep yet
        store->write("user1_a1b2_password", "0000");
        store->write("user1_a1b2_password", "1234");
        store->write("loginAccountsInfo", "{\"GoogleLogin\":{}}");
        store->remove("loginAccountsInfo");
        // Waits for the queued writes to reach the disk before the mode is checked; of the four
        // changes, "1234" survives and the removed key stays absent.
        store->waitUntilWritten();
        EXPECT_EQ(modeOf(file()), kOwnerReadWrite);
    }
    const auto next = freshStore();
    EXPECT_EQ(loadAndWait(*next), true);
    EXPECT_EQ(next->read("user1_a1b2_password"), "1234");
    EXPECT_EQ(next->read("loginAccountsInfo"), std::nullopt);
}

TEST_F(CredentialFile, ALooserFileIsTightenedAndASymlinkRefused)
{
    std::ofstream(file()) << R"({"k":"v"})";
    // 0644: group and others may read, which loading must cut back to 0600 while still reading the
    // value.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const auto store = freshStore();
    EXPECT_EQ(loadAndWait(*store), true);
    EXPECT_EQ(store->read("k"), "v");
    EXPECT_EQ(modeOf(file()), kOwnerReadWrite);

    const fs::path elsewhere = fs::path(folder_.path().toStdString()) / "elsewhere.json";
    fs::rename(file(), elsewhere);
    // The credential path is now a link to the real file: loading fails, nothing is read or
    // written, and both the link and its target's text stay as they were.
    fs::create_symlink(elsewhere, file());
    const auto refusing = freshStore();
    EXPECT_EQ(loadAndWait(*refusing), false);
    EXPECT_EQ(refusing->read("k"), std::nullopt);
    EXPECT_FALSE(refusing->write("k", "changed"));
    refusing->waitUntilWritten();
    EXPECT_TRUE(fs::is_symlink(file()));
    std::ifstream kept(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), R"({"k":"v"})");
}

TEST_F(CredentialFile, AWriteLearnsWhetherTheFileKeptIt)
{
    const auto store = freshStore();
    ASSERT_EQ(loadAndWait(*store), true);
    std::vector<bool> kept;
    ASSERT_TRUE(store->write("k", "v", [&](bool stored) { kept.push_back(stored); }));
    ASSERT_TRUE(test::processEventsUntil([&] { return kept.size() == 1; }));

    // The folder gone: the file cannot be replaced, and the writer hears so.
    ASSERT_TRUE(folder_.remove());
    ASSERT_TRUE(store->write("k", "w", [&](bool stored) { kept.push_back(stored); }));
    ASSERT_TRUE(test::processEventsUntil([&] { return kept.size() == 2; }));
    EXPECT_EQ(kept, (std::vector<bool>{true, false}));
}

TEST_F(CredentialFile, TheSettingsFileIsPrivateFromItsCreation)
{
    const QString settings = folder_.filePath(QStringLiteral("Quorvel.conf"));
    // The settings file is expected to be 0600 as soon as the object exists, and again after a
    // synchronize.
    platform::SettingsUserDefaults defaults(settings);
    EXPECT_EQ(modeOf(settings.toStdString()), kOwnerReadWrite);
    defaults.set("isBGMOn", true);
    defaults.synchronize();
    EXPECT_EQ(modeOf(settings.toStdString()), kOwnerReadWrite);
}

TEST(KeyringCredentialStore, WithoutAKeyringReadsNothingAndRefusesWrites)
{
    // The address names a socket path that does not exist, so no session bus and no keyring can
    // answer this store.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
    test::widgetApplication();
    const auto store = CredentialStore::makeKeyring("QuorvelTest");
    EXPECT_EQ(loadAndWait(*store), false);
    EXPECT_EQ(store->read("k"), std::nullopt);
    EXPECT_FALSE(store->write("k", "v"));
}
