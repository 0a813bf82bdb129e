/*
 * Tests the registered pen records of MyPenListData through the store's free functions. It covers
 * pen numbering, exact text matching, connected flags, duplicates, traced and failing changes, a
 * read-only file and concurrent adds. The fixture's store() writes a record directly with a chosen
 * pen number, and refuseChanges() makes updates fail while inserts still work.
 */
#include "store/RegisteredPens.h"

#include "fakes/DefaultDatabaseScope.h"
#include "fakes/TraceCapture.h"
#include "store/StoreFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;

namespace {
class RegisteredPens : public StoreTest {
protected:
    Database& db() { return database(); }
    std::vector<MyPenListData> allPens() { return objects<MyPenListData>(db()).list(); }
    // One write adding a record with the given number and an empty sub name and UUID, so numbering
    // can be tested without addMyPen.
    void store(std::int64_t number, std::string mac, std::string account, bool connected = false)
    {
        ASSERT_TRUE(db().write([&] {
            return add(db(), MyPenListData{number, std::move(mac), std::move(account), "", connected, ""});
        }));
    }
    // Makes every later change of a pen record fail, as a full disk would.
    void refuseChanges()
    {
        // A TEMP trigger lasts only for this connection; being BEFORE UPDATE, it blocks changes
        // but not inserts.
        ASSERT_TRUE(db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON MyPenListData "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
};
} // namespace

TEST_F(RegisteredPens, NextPenNumberFollowsTheLargestStoredOne)
{
    // The next number is the largest stored plus one, not the count: 0 on an empty table, 6 after
    // 0, 1 and 5, and 2 once 5 is deleted.
    EXPECT_EQ(MyPenListData::incrementID(), 0);
    store(0, "A", "me");
    store(1, "B", "you");
    store(5, "C", "me");
    EXPECT_EQ(MyPenListData::incrementID(), 6);
    deletePen("C", "me");
    EXPECT_EQ(MyPenListData::incrementID(), 2);
}

TEST_F(RegisteredPens, TextsMatchOnlyThemselves)
{
    // Case variants, a quote, a backslash, the LIKE wildcards % and _, and a text shaped like an
    // injected condition must each match only themselves.
    const std::vector<std::string> macs{"AA:BB", "aa:bb", "AA'BB", "AA\\BB", "AA%", "AA_BB", "' OR ''='"};
    const std::vector<std::string> accounts{"o'brien@example.com", "back\\slash", "Guest"};
    for (const auto& account : accounts)
        for (const auto& mac : macs)
            addMyPen(account, mac, mac + " of " + account, true, "uuid-" + mac);
    EXPECT_EQ(allPens().size(), macs.size() * accounts.size());

    for (const auto& account : accounts) {
        EXPECT_EQ(getMyPenList(account).size(), macs.size()) << account;
        for (const auto& mac : macs) {
            const auto pen = getMyPen(mac, account);
            ASSERT_TRUE(pen) << mac;
            EXPECT_EQ(pen->mac, mac);
            EXPECT_EQ(pen->account, account);
            EXPECT_EQ(getPenSubName(mac, account), mac + " of " + account);
            EXPECT_EQ(getPenMac("uuid-" + mac), mac);
        }
    }
    // _ is no wildcard, and accounts match case-sensitively.
    EXPECT_FALSE(isPenExist("AA:B_", "Guest"));
    EXPECT_FALSE(isPenExist("AA:BB", "guest"));
    EXPECT_TRUE(getMyPenList("' OR ''='").empty());
    EXPECT_EQ(getPenSubName("AA%%", "Guest"), "");
    EXPECT_EQ(getPenMac("uuid-unknown"), std::nullopt);
}

TEST_F(RegisteredPens, ConnectedFlagsPerAccountAndAllAtOnce)
{
    // Pens added with true start connected; setPenDisconnected only touches the named account's
    // record.
    addMyPen("me", "A", "", true, "");
    addMyPen("me", "B", "", true, "");
    addMyPen("you", "C", "", true, "");
    setPenDisconnected("B", "me");
    setPenDisconnected("C", "me");  // another account's pen: unchanged
    EXPECT_EQ(getConnectedPenMacList("me"), std::vector<std::string>{"A"});
    EXPECT_EQ(getDisconnectedPenMacList("me"), std::vector<std::string>{"B"});
    EXPECT_EQ(getConnectedPenMacList("you"), std::vector<std::string>{"C"});

    // From here on trace lines are captured; marking an unregistered pen connected traces nothing.
    TraceCapture traces;
    setPenConnected("unregistered", "me");
    EXPECT_TRUE(traces.lines().empty());
    setPenConnected("B", "me");
    EXPECT_EQ(getConnectedPenMacList("me"), (std::vector<std::string>{"A", "B"}));

    // setAllPenDisconnected clears every account's pens at once.
    setAllPenDisconnected();
    EXPECT_TRUE(getConnectedPenMacList("me").empty());
    EXPECT_TRUE(getConnectedPenMacList("you").empty());
    EXPECT_TRUE(traces.contains("My All pen disconnected"));
}

TEST_F(RegisteredPens, DuplicatesAreKeptAndTheOldestIsTheFirstMatch)
{
    // addMyPen keeps duplicates and numbers records in the order they are added; lookups answer
    // the oldest match.
    addMyPen("me", "A", "first", true, "u1");
    addMyPen("me", "A", "second", true, "u2");
    addMyPen("you", "B", "", true, "u3");
    addMyPen("me", "B", "", true, "u4");
    const auto pens = allPens();
    ASSERT_EQ(pens.size(), 4u);
    EXPECT_EQ(pens[1].penNumber, 1);
    EXPECT_EQ(getPenSubName("A", "me"), "first");

    // changeUUIDString takes no account and changes only the first record with that address, here
    // the one under you, added before the one under me.
    changeUUIDString("B", "new");
    EXPECT_EQ(getMyPen("B", "you")->uuidString, "new");
    EXPECT_EQ(getMyPen("B", "me")->uuidString, "u4");

    // deletePen removes only the oldest of the duplicates, so the second then answers.
    deletePen("A", "me");
    EXPECT_EQ(getPenSubName("A", "me"), "second");
}

TEST_F(RegisteredPens, SubNamesAreStoredAsGiven)
{
    addMyPen("me", "A", "", true, "");
    TraceCapture traces;
    // Quotes and backslashes are stored exactly as given.
    EXPECT_TRUE(changeSubNamePen("A", "Kim's pen \\ 'quoted'", "me"));
    EXPECT_EQ(getPenSubName("A", "me"), "Kim's pen \\ 'quoted'");
    EXPECT_TRUE(traces.contains("SubName changed in DB"));

    // Changing or deleting a missing pen returns false, traces why and leaves the one record.
    EXPECT_FALSE(changeSubNamePen("missing", "x", "me"));
    EXPECT_TRUE(traces.contains("can't change subname.mac is not exist"));
    EXPECT_FALSE(deletePen("missing", "me"));
    EXPECT_TRUE(traces.contains("mac is not exists in realm DB"));
    EXPECT_EQ(allPens().size(), 1u);
}

TEST_F(RegisteredPens, AFailedChangeIsTracedAndLeavesTheRecord)
{
    addMyPen("me", "A", "old", true, "u1");
    // From here every update fails, so each change returns false and the record stays as added,
    // with only error traces written.
    refuseChanges();
    TraceCapture traces;
    EXPECT_FALSE(changeSubNamePen("A", "new", "me"));
    EXPECT_FALSE(setPenDisconnected("A", "me"));
    EXPECT_FALSE(changeUUIDString("A", "u2"));
    EXPECT_FALSE(setAllPenDisconnected());
    EXPECT_TRUE(setPenDisconnected("not registered", "me")); // nothing to change
    EXPECT_EQ(allPens(), (std::vector<MyPenListData>{{0, "A", "me", "old", true, "u1"}}));
    EXPECT_TRUE(traces.contains("realm error: "));
    EXPECT_TRUE(traces.contains("Change UUIDString Error: "));
    EXPECT_FALSE(traces.contains("SubName changed in DB"));
    EXPECT_FALSE(traces.contains("My All pen disconnected"));
}

TEST_F(RegisteredPens, EveryWriteToAReadOnlyFileReportsFailure)
{
    ASSERT_TRUE(addMyPen("me", "A", "old", true, "u1"));
    // While readOnlyDatabase lives, every store function below fails to write, and the record
    // added before stays as it was.
    auto readOnly = quorvelConfiguration(file());
    readOnly.readOnly = true;
    const quorvel::fakes::DefaultDatabaseScope readOnlyDatabase(readOnly);

    EXPECT_FALSE(addMyPen("me", "B", "", true, "u2"));
    EXPECT_FALSE(setPenConnected("A", "me"));
    EXPECT_FALSE(setPenDisconnected("A", "me"));
    EXPECT_FALSE(setAllPenDisconnected());
    EXPECT_FALSE(changeSubNamePen("A", "new", "me"));
    EXPECT_FALSE(changeUUIDString("A", "u2"));
    EXPECT_FALSE(deletePen("A", "me"));
    EXPECT_EQ(allPens(), (std::vector<MyPenListData>{{0, "A", "me", "old", true, "u1"}}));
}

TEST_F(RegisteredPens, PensAddedFromTwoThreadsAllKeepTheirRecords)
{
    // Each thread adds 20 pens under its own account; none is lost, and the next number of 40
    // shows the largest stored one is 39.
    auto addPens = [](const std::string& account) {
        for (int i = 0; i < 20; ++i)
            addMyPen(account, "mac" + std::to_string(i), "", true, "");
    };
    std::thread other(addPens, "other");
    addPens("me");
    other.join();
    EXPECT_EQ(getMyPenList("me").size(), 20u);
    EXPECT_EQ(getMyPenList("other").size(), 20u);
    EXPECT_EQ(MyPenListData::incrementID(), 40);
}
