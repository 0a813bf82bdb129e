// The keyring store against a scripted keyring: what the private file hands over at start, when the
// file goes, and where writes and removals land once the keyring cannot keep them.
#include "gallery/WidgetTests.h"
#include "platform/MainQueue.h"
#include "shell/credentials/FileCredentialStore.h"
#include "shell/credentials/KeyringCredentialStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace quorvel;
using namespace quorvel::shell;
namespace fs = std::filesystem;

namespace {

// The one entry, whether the keyring reads and keeps it, and whether it keeps it past logout (false:
// the default collection is the in-memory session one). Answers come later, on the main thread.
class ScriptedKeyring final : public CredentialKeyring {
public:
    std::optional<std::string> entry;
    bool readable = true;
    bool keeping = true;
    bool lasting = true;

    void read(Read done) override
    {
        const Entry answer = !readable ? Entry{Entry::Found::Unreadable, {}, QStringLiteral("locked")}
                             : entry   ? Entry{Entry::Found::Text, *entry, {}}
                                       : Entry{};
        platform::postToMain([done, answer] { done(answer); });
    }
    void write(std::string text, Written done) override
    {
        if (keeping)
            entry = std::move(text);
        platform::postToMain([done, kept = keeping] { done(kept, kept ? QString() : QStringLiteral("refused")); });
    }
    void storesBeyondSession(Persistence done) override
    {
        platform::postToMain([done, lasting = lasting] { done(lasting); });
    }
};

class KeyringWithFile : public ::testing::Test {
protected:
    void SetUp() override { test::widgetApplication(); }

    fs::path file() const { return fs::path(folder_.path().toStdString()) / "credentials.json"; }
    void writeFile(const std::string& text) const { std::ofstream(file()) << text; }
    std::string fileText() const
    {
        std::ifstream in(file());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<CredentialSet> fileSet() const
    {
        return fs::exists(file()) ? parsedCredentials(fileText()) : std::nullopt;
    }
    CredentialValues keyringValues() const { return parsedCredentials(keyring_->entry.value_or("{}")).value().values; }

    std::shared_ptr<KeyringCredentialStore> loadedStore()
    {
        auto store = std::make_shared<KeyringCredentialStore>(keyring_, file());
        std::optional<bool> available;
        store->load([&](bool ok) { available = ok; });
        EXPECT_TRUE(test::processEventsUntil([&] { return available.has_value(); }));
        EXPECT_EQ(available, true);
        return store;
    }
    static void writeAndWait(CredentialStore& store, std::string_view key, std::string value)
    {
        std::optional<bool> kept;
        ASSERT_TRUE(store.write(key, std::move(value), [&](bool stored) { kept = stored; }));
        ASSERT_TRUE(test::processEventsUntil([&] { return kept.has_value(); }));
        EXPECT_EQ(kept, true);
    }

    QTemporaryDir folder_;
    std::shared_ptr<ScriptedKeyring> keyring_ = std::make_shared<ScriptedKeyring>();
};

} // namespace

TEST_F(KeyringWithFile, TheFileIsMergedAtStartAndGoesOnlyOnceAKeyringKeepsItPastLogout)
{
    struct Case {
        const char* name;
        bool keeping;
        bool lasting;
    };
    for (const Case& c : {Case{"lasting keyring", true, true}, Case{"session collection", true, false},
                          Case{"refusing keyring", false, true}}) {
        SCOPED_TRACE(c.name);
        keyring_->entry = R"({"a":"1","b":"2","c":"3"})";
        keyring_->keeping = c.keeping;
        keyring_->lasting = c.lasting;
        const std::string fileWritten = R"({"b":"20","c":null,"d":"4"})";
        writeFile(fileWritten);

        const auto store = loadedStore();
        const CredentialValues merged{{"a", "1"}, {"b", "20"}, {"d", "4"}};
        for (const auto& key : {"a", "b", "c", "d"}) {
            const auto found = merged.find(key);
            EXPECT_EQ(store->read(key), found == merged.end() ? std::nullopt : std::optional(found->second)) << key;
        }
        if (c.keeping && c.lasting) {
            EXPECT_FALSE(fs::exists(file()));
            EXPECT_EQ(keyringValues(), merged);
            continue;
        }
        // The start wrote what the keyring read into the file, under the file's values and marks.
        auto inFile = fileSet();
        ASSERT_TRUE(inFile);
        EXPECT_EQ(inFile->values, merged);
        EXPECT_EQ(inFile->removed, CredentialKeys{"c"});
        // The session's writes go to the file, the removal the keyring may still hold marked there.
        const std::optional<std::string> keyringBefore = keyring_->entry;
        writeAndWait(*store, "e", "5");
        EXPECT_EQ(keyring_->entry, keyringBefore);
        inFile = fileSet();
        ASSERT_TRUE(inFile);
        EXPECT_EQ(inFile->values, (CredentialValues{{"a", "1"}, {"b", "20"}, {"d", "4"}, {"e", "5"}}));
        EXPECT_EQ(inFile->removed, CredentialKeys{"c"});
    }
}

TEST_F(KeyringWithFile, WhatAKeyringThatCannotKeepThemReadsIsInTheFileOnceTheStartAnswers)
{
    // No file, as after a version that moved them into the session collection and deleted it: the
    // keyring's copy is the only one, until logout forgets it.
    struct Case {
        const char* name;
        bool keeping;
        bool lasting;
    };
    for (const Case& c : {Case{"session collection", true, false}, Case{"refusing keyring", false, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        keyring_->entry = R"({"user1_a1b2_password":"1234","loginAccountsInfo":"{}"})";
        keyring_->keeping = c.keeping;
        keyring_->lasting = c.lasting;
        const CredentialValues held{{"loginAccountsInfo", "{}"}, {"user1_a1b2_password", "1234"}};

        loadedStore();
        const auto inFile = fileSet();
        ASSERT_TRUE(inFile);
        EXPECT_EQ(inFile->values, held);
        EXPECT_TRUE(inFile->removed.empty());

        keyring_->entry.reset();  // logout
        const auto next = loadedStore();
        EXPECT_EQ(next->read("user1_a1b2_password"), "1234");
        EXPECT_EQ(next->read("loginAccountsInfo"), "{}");
    }
}

TEST_F(KeyringWithFile, ARemovalOfAKeyNotReadAtStartIsMarkedAndTheNextMergeDropsIt)
{
    // A keyring that cannot be read at start: the session has the file alone, the keyring's keys unseen.
    keyring_->entry = R"({"a":"1","loginAccountsInfo":"{}"})";
    keyring_->readable = false;
    {
        const auto store = loadedStore();
        EXPECT_EQ(store->read("loginAccountsInfo"), std::nullopt);
        EXPECT_TRUE(store->remove("loginAccountsInfo"));  // a sign-out
        ASSERT_TRUE(test::processEventsUntil([&] {
            const auto inFile = fileSet();
            return inFile && inFile->removed.count("loginAccountsInfo") == 1;
        }));
    }

    keyring_->readable = true;
    const auto next = loadedStore();
    EXPECT_EQ(next->read("a"), "1");
    EXPECT_EQ(next->read("loginAccountsInfo"), std::nullopt);
    EXPECT_EQ(keyringValues(), (CredentialValues{{"a", "1"}}));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeyringWithFile, AWriteRefusedMidSessionGoesToTheFileWithTheSessionsRemovalsAndIsMergedAtTheNextStart)
{
    keyring_->entry = R"({"a":"1","loginAccountsInfo":"{}","p":"7"})";
    {
        const auto store = loadedStore();
        store->remove("p");  // kept by the keyring: no mark needed, none harmful
        writeAndWait(*store, "a", "0");
        EXPECT_FALSE(fs::exists(file()));

        keyring_->keeping = false;
        writeAndWait(*store, "a", "2");  // the file keeps what the keyring refused
        store->remove("loginAccountsInfo");
        writeAndWait(*store, "z", "9");
        EXPECT_EQ(keyringValues(), (CredentialValues{{"a", "0"}, {"loginAccountsInfo", "{}"}}));
        const auto inFile = fileSet();
        ASSERT_TRUE(inFile);
        EXPECT_EQ(inFile->values, (CredentialValues{{"a", "2"}, {"z", "9"}}));
        EXPECT_EQ(inFile->removed.count("loginAccountsInfo"), 1u);
    }

    keyring_->keeping = true;
    const auto next = loadedStore();
    EXPECT_EQ(next->read("a"), "2");
    EXPECT_EQ(next->read("z"), "9");
    EXPECT_EQ(next->read("loginAccountsInfo"), std::nullopt);
    EXPECT_EQ(keyringValues(), (CredentialValues{{"a", "2"}, {"z", "9"}}));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeyringWithFile, RemovalMarksOutliveSessionsOnTheFileAloneUntilTheKeyWritesAgain)
{
    writeFile(R"({"k":"v","gone":"x"})");  // as the version before marks wrote it
    {
        FileCredentialStore store(file());
        store.load({});
        store.remove("gone");
        store.waitUntilWritten();
    }
    {
        FileCredentialStore store(file());
        store.load({});
        EXPECT_EQ(store.read("gone"), std::nullopt);
        store.write("k", "w");
        store.waitUntilWritten();
        EXPECT_EQ(fileSet()->removed, CredentialKeys{"gone"});
        store.write("gone", "back");
        store.waitUntilWritten();
    }
    const auto inFile = fileSet();
    ASSERT_TRUE(inFile);
    EXPECT_EQ(inFile->values, (CredentialValues{{"gone", "back"}, {"k", "w"}}));
    EXPECT_TRUE(inFile->removed.empty());
}
