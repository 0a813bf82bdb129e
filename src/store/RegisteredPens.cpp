/*
 * Keeps the registered pens (MyPenListData) in the default database: listing them by account and
 * connection state, looking them up by mac or UUID text, and changing or deleting them. Each
 * change is one transaction through write, which traces the database's reason on failure. The
 * target record is found inside that transaction and then changed through setProperty by its
 * penNumber. changeSubNamePen and deletePen answer false when no pen matches, while the connection
 * changes and changeUUIDString commit without changing anything.
 */
#include "store/RegisteredPens.h"

#include "store/db/DefaultDatabase.h"
#include "store/records/Objects.h"

#include "platform/Trace.h"

#include <functional>

namespace quorvel::store {
namespace {
using platform::trace;

Results<MyPenListData> pens(Database* database)
{
    return objects<MyPenListData>(database);
}

// Both filters must match: the same mac under another account is a different record.
Results<MyPenListData> pensOf(Database* database, std::string_view mac, std::string_view account)
{
    return pens(database).filter("mac = ?", mac).filter("account = ?", account);
}

// Runs one write transaction; a failure is traced with the caller's wording and the database's reason.
bool write(Database* database, std::string_view failure, const std::function<bool(Database&)>& body)
{
    // Without a database the answer is false, and nothing is traced.
    if (!database)
        return false;
    if (database->write([&] { return body(*database); }))
        return true;
    // Example: the wording "realm error: " followed by the database's reason.
    trace(std::string(failure) + database->lastError());
    return false;
}

std::vector<std::string> getPenMacList(std::string_view account, bool connected)
{
    std::vector<std::string> macs;
    // Only the mac is loaded, since the list is all the caller gets.
    pens(defaultDatabase()).filter("account = ?", account).filter("isConnected = ?", connected).only({"mac"})
        .forEach([&](MyPenListData&& pen) { macs.push_back(std::move(pen.mac)); });
    return macs;
}

// Sets one property of one record and leaves its others as they are now.
template <typename Value>
bool setProperty(Database& database, std::int64_t penNumber, std::string_view property, const Value& value)
{
    // Found by penNumber, so the change reaches the record numbered inside the same transaction;
    // every record with that number gets the value.
    return pens(&database).filter("penNumber = ?", penNumber).setValue(property, value);
}

// Sets one property of the first record of `matching`, found inside the write so that no other
// writer can renumber or remove it in between; no record is nothing to change.
template <typename Value>
bool changeFirst(std::string_view failure, const std::function<Results<MyPenListData>(Database&)>& matching,
                 std::string_view property, const Value& value)
{
    return write(defaultDatabase(), failure, [&](Database& db) {
        // Only the number is loaded; it is all setProperty needs.
        const auto pen = matching(db).only({"penNumber"}).first();
        // No matching pen returns true, so the transaction commits with nothing changed.
        return !pen || setProperty(db, pen->penNumber, property, value);
    });
}

bool changePenConnectedState(std::string_view mac, std::string_view account, bool connected)
{
    return changeFirst("realm error: ", [&](Database& db) { return pensOf(&db, mac, account); }, "isConnected",
                       connected);
}
} // namespace

std::vector<MyPenListData> getMyPenList(std::string_view account)
{
    // Loaded in full, unlike the lookups below, which load single properties.
    return pens(defaultDatabase()).filter("account = ?", account).list();
}

std::optional<MyPenListData> getMyPen(std::string_view mac, std::string_view account)
{
    auto pen = pensOf(defaultDatabase(), mac, account).first();
    if (pen)
        trace("Exist mac");
    return pen;
}

std::string getPenSubName(std::string_view mac, std::string_view account)
{
    const auto pen = pensOf(defaultDatabase(), mac, account).only({"subName"}).first();
    // An empty answer is the same for a missing pen and for a pen with an empty sub-name.
    return pen ? pen->subName : std::string();
}

bool changeSubNamePen(std::string_view mac, std::string_view subName, std::string_view account)
{
    trace("subname changed mac : " + std::string(mac));
    bool found = false;
    // found is set inside the transaction, so the answer tells a missing pen from a failed write.
    const bool committed = write(defaultDatabase(), "realm error: ", [&](Database& db) {
        const auto pen = pensOf(&db, mac, account).first();
        if (!pen)
            return true;
        found = true;
        trace("changeSubNamePen : " + pen->description());
        if (!setProperty(db, pen->penNumber, "subName", subName))
            return false;
        trace("SubName changed in DB");
        return true;
    });
    if (committed && !found)
        trace("can't change subname.mac is not exist");
    // A transaction that committed but found no pen still answers false.
    return committed && found;
}

std::vector<std::string> getConnectedPenMacList(std::string_view account)
{
    return getPenMacList(account, true);
}

std::vector<std::string> getDisconnectedPenMacList(std::string_view account)
{
    return getPenMacList(account, false);
}

bool setAllPenDisconnected()
{
    // Every pen of every account is marked disconnected, in one transaction.
    return write(defaultDatabase(), "realm error: ", [](Database& db) {
        if (!pens(&db).setValue("isConnected", false))
            return false;
        trace("My All pen disconnected");
        return true;
    });
}

bool addMyPen(std::string_view account, std::string_view mac, std::string_view subName, bool isConnected,
              std::string_view uuidString)
{
    // The penNumber 0 here is replaced inside the transaction below, before the record is added.
    MyPenListData pen{0, std::string(mac), std::string(account), std::string(subName), isConnected,
                      std::string(uuidString)};
    return write(defaultDatabase(), "realm error: ", [&](Database& db) {
        // Numbered inside the transaction: two writers never share a number, so neither
        // overwrites the other's pen.
        pen.penNumber = MyPenListData::incrementID();
        return add(db, pen);
    });
}

bool setPenConnected(std::string_view mac, std::string_view account)
{
    return changePenConnectedState(mac, account, true);
}

bool setPenDisconnected(std::string_view mac, std::string_view account)
{
    return changePenConnectedState(mac, account, false);
}

bool changeUUIDString(std::string_view mac, std::string_view uuidString)
{
    // Matches by mac alone, across all accounts, and changes only the first match.
    return changeFirst("Change UUIDString Error: ", [&](Database& db) { return pens(&db).filter("mac = ?", mac); },
                       "uuidString", uuidString);
}

std::optional<std::string> getPenMac(std::string_view uuidString)
{
    // The first pen with this UUID text, whatever its account.
    auto pen = pens(defaultDatabase()).filter("uuidString = ?", uuidString).only({"mac"}).first();
    if (!pen)
        return std::nullopt;
    return std::move(pen->mac);
}

bool isPenExist(std::string_view mac, std::string_view account)
{
    return pensOf(defaultDatabase(), mac, account).count() > 0;
}

bool deletePen(std::string_view mac, std::string_view account)
{
    bool found = false;
    // Same pattern as changeSubNamePen: a missing pen commits an empty transaction and answers
    // false.
    const bool committed = write(defaultDatabase(), "realm error: ", [&](Database& db) {
        const auto pen = pensOf(&db, mac, account).only({"penNumber"}).first();
        if (!pen)
            return true;
        found = true;
        return remove<MyPenListData>(db, pen->penNumber);
    });
    if (committed && !found)
        trace("mac is not exists in realm DB");
    return committed && found;
}

} // namespace quorvel::store
