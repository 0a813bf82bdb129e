#include "store/DBFunctionForQuorvel.h"

#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "store/DBFunctionForPenData.h"
#include "store/db/DefaultDatabase.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quorvel::store {
namespace {

std::int64_t nextStrokeNumber(Database& database)
{
    const auto last = objects<ExtensionStrokeData>(database).sorted("dataNumber").only({"dataNumber"}).last();
    return last ? last->dataNumber + 1 : 0;
}

ExtensionStrokeData makeStroke(StrokeEntry&& entry, const std::string& signedIn)
{
    ExtensionStrokeData stroke;
    stroke.account = entry.account ? std::move(*entry.account) : signedIn;
    stroke.mac = std::move(entry.mac);
    stroke.noteInfo = std::move(entry.noteInfo);
    stroke.dotInfo = std::move(entry.dots);
    // Any 17 bytes read as a dot; a coordinate that is not a number has no place on the page.
    std::erase_if(stroke.dotInfo, [](const ExtensionDotInfoData& dot) { return !hasFiniteCoordinates(dot); });
    stroke.dotContainerRectStr = std::move(entry.dotContainerRectStr);
    stroke.ombrithJsonStr = std::move(entry.ombrithJsonStr);
    stroke.writingTime = writingTimeText(entry.startTimeMilliSec, entry.endTimeMilliSec);
    stroke.startTimeMilliSec = std::move(entry.startTimeMilliSec);
    stroke.endTimeMilliSec = std::move(entry.endTimeMilliSec);
    stroke.penTipColor = entry.penTipColor;
    stroke.isSynchronized = entry.isSynchronized;
    return stroke;
}

// Which stored stroke an entry counts as stored already: one of the same pen, note address and start
// time, of `account` when one is given (of any otherwise). With repeatsInList an entry that repeats
// one before it in the list is left out as well; otherwise each entry is what its source sent.
struct StoredStrokeRule {
    const std::string* account = nullptr;
    bool repeatsInList = false;
};

// Leaves out the strokes that the rule finds stored. The stored start times are read once per pen and
// page of the list, not once per stroke: a batch is mostly one page of one pen.
bool dropStoredStrokes(Database& database, std::vector<ExtensionStrokeData>& strokes, const StoredStrokeRule& rule)
{
    std::string query = "SELECT startTimeMilliSec FROM \"ExtensionStrokeData\" WHERE mac = ? AND noteInfo = ?";
    if (rule.account)
        query += " AND account = ?";
    Statement stored = database.prepare(query);
    if (!stored)
        return false;
    // A NUL never occurs in these texts, so it keeps the parts apart.
    const auto page = [](const ExtensionStrokeData& stroke) { return stroke.mac + '\0' + stroke.noteInfo; };
    std::unordered_map<std::string, std::unordered_set<std::string>> startsByPage;
    for (const ExtensionStrokeData& stroke : strokes) {
        const auto [starts, added] = startsByPage.try_emplace(page(stroke));
        if (!added)
            continue;
        stored.bindBorrowed(1, stroke.mac);
        stored.bindBorrowed(2, stroke.noteInfo);
        if (rule.account)
            stored.bindBorrowed(3, *rule.account);
        while (stored.step())
            starts->second.emplace(stored.text(0));
        if (stored.failed())
            return false;
        stored.reset();
    }
    std::size_t kept = 0;
    for (ExtensionStrokeData& stroke : strokes) {
        std::unordered_set<std::string>& starts = startsByPage[page(stroke)];
        if (rule.repeatsInList ? !starts.insert(stroke.startTimeMilliSec).second
                               : starts.contains(stroke.startTimeMilliSec))
            continue;
        if (&strokes[kept] != &stroke)
            strokes[kept] = std::move(stroke);
        ++kept;
    }
    strokes.resize(kept);
    return true;
}

// One write transaction: leaves out what `skip` (when given) finds stored, then numbers and adds the
// rest. The number is taken inside the transaction: no other writer can store between the two.
bool writeStrokes(Database& database, std::vector<ExtensionStrokeData>& strokes, const StoredStrokeRule* skip)
{
    return database.write([&] {
        if (skip && !dropStoredStrokes(database, strokes, *skip))
            return false;
        const std::int64_t first = nextStrokeNumber(database);
        // Dot ids are not stored: they follow from the number and are made when dots are read.
        for (std::size_t k = 0; k < strokes.size(); ++k)
            strokes[k].dataNumber = first + static_cast<std::int64_t>(k);
        return add(database, std::span<const ExtensionStrokeData>(strokes));
    });
}

bool storeStrokes(std::vector<StrokeEntry> entries, StoredStroke stored)
{
    if (entries.empty())
        return true;
    Database* database = defaultDatabase();
    if (!database)
        return false;
    const std::string note = entries.front().noteInfo;
    const std::string account = lastLoginAccountOrGuest();
    std::vector<ExtensionStrokeData> strokes;
    strokes.reserve(entries.size());
    for (StrokeEntry& entry : entries)
        strokes.push_back(makeStroke(std::move(entry), account));

    const StoredStrokeRule anyAccount;
    const bool committed = writeStrokes(*database, strokes, stored == StoredStroke::skip ? &anyAccount : nullptr);
    if (!committed) {
        platform::trace("realm error:", database->lastError());
        return false;
    }
    platform::trace("===== Stroke Added. note:", note);
    return true;
}

} // namespace

std::int64_t ExtensionStrokeData::incrementID()
{
    Database* database = defaultDatabase();
    return database ? nextStrokeNumber(*database) : 0;
}

bool addStrokeToDB(StrokeEntry entry)
{
    std::vector<StrokeEntry> entries;
    entries.push_back(std::move(entry));
    return storeStrokes(std::move(entries), StoredStroke::addAgain);
}

void addStrokeToDBAsync(StrokeEntry entry, std::function<void(bool committed)> done)
{
    realmDBQueue().post([entry = std::move(entry), done = std::move(done)]() mutable {
        const bool committed = addStrokeToDB(std::move(entry));
        if (done)
            done(committed);
    });
}

bool addStrokesToDB(std::vector<StrokeEntry> entries, StoredStroke stored)
{
    return storeStrokes(std::move(entries), stored);
}

NewStrokesResult addNewStrokesToDB(const std::string& account, std::vector<StrokeEntry> entries)
{
    NewStrokesResult result;
    if (entries.empty()) {
        result.committed = true;
        return result;
    }
    Database* database = defaultDatabase();
    if (!database)
        return result;
    std::vector<ExtensionStrokeData> strokes;
    strokes.reserve(entries.size());
    for (StrokeEntry& entry : entries) {
        entry.account.reset();
        strokes.push_back(makeStroke(std::move(entry), account));
    }
    const StoredStrokeRule heldByTheAccount{&account, true};
    result.committed = writeStrokes(*database, strokes, &heldByTheAccount);
    if (!result.committed) {
        platform::trace("realm error:", database->lastError());
        return result;
    }
    result.stored = strokes.size();
    result.skipped = entries.size() - strokes.size();
    platform::trace("new strokes stored:", result.stored, "already held:", result.skipped);
    return result;
}

std::optional<std::size_t> countHeldStrokes(const std::string& account, std::span<const StrokeEntry> entries)
{
    if (entries.empty())
        return 0;
    Database* database = defaultDatabase();
    if (!database)
        return std::nullopt;
    std::vector<ExtensionStrokeData> strokes(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        strokes[k].mac = entries[k].mac;
        strokes[k].noteInfo = entries[k].noteInfo;
        strokes[k].startTimeMilliSec = entries[k].startTimeMilliSec;
    }
    const StoredStrokeRule heldByTheAccount{&account, false};
    if (!dropStoredStrokes(*database, strokes, heldByTheAccount)) {
        platform::trace("realm error:", database->lastError());
        return std::nullopt;
    }
    return entries.size() - strokes.size();
}

void addDownloadedStrokesToDB(std::string account, std::vector<StrokeEntry> entries,
                              std::function<void(NewStrokesResult)> done)
{
    realmDBQueue().post([account = std::move(account), entries = std::move(entries), done = std::move(done)]() mutable {
        // The read pointer moves past the page once this commits: it must survive a power cut.
        std::optional<Database::DurableCommits> durable;
        if (Database* database = defaultDatabase())
            durable.emplace(*database);
        // The page's strokes go before the caller moves on to the next page.
        const NewStrokesResult result = addNewStrokesToDB(account, std::exchange(entries, {}));
        if (done)
            done(result);
    });
}

Results<ExtensionStrokeData> getUnsynchronizedStrokes(std::string_view account)
{
    // "isSynchronized = 0" is written out so the index of unsynchronised strokes serves it.
    return Results<ExtensionStrokeData>(defaultDatabaseHandle())
        .filter("account = ?", account)
        .filter("isSynchronized = 0")
        .sorted("dataNumber");
}

void changeStrokeSynchronizeStateToTrueInDB(std::int64_t until, std::function<void(bool committed)> done)
{
    platform::trace("changeStrokeSynchronizeStateToTrueInDB(until:)");
    // The account whose strokes were just uploaded, even if the user signs out before this runs.
    std::string account = lastLoginAccountOrGuest();
    realmDBQueue().post([until, account = std::move(account), done = std::move(done)] {
        Database* database = defaultDatabase();
        const bool committed = database && database->write([&] {
            return objects<ExtensionStrokeData>(*database)
                .filter("account = ?", account)
                .filter("isSynchronized = 0")
                .filter("dataNumber <= ?", until)
                .setValue("isSynchronized", true);
        });
        if (committed)
            platform::trace("all stroke synchronized");
        else if (database)
            platform::trace("realm error:", database->lastError());
        if (done)
            done(committed);
    });
}

} // namespace quorvel::store
