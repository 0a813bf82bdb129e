#include "store/DBFunctionForQuorvel.h"

#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/db/DefaultDatabase.h"

#include <unordered_map>
#include <unordered_set>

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
    stroke.dotContainerRectStr = std::move(entry.dotContainerRectStr);
    stroke.ombrithJsonStr = std::move(entry.ombrithJsonStr);
    stroke.writingTime = writingTimeText(entry.startTimeMilliSec, entry.endTimeMilliSec);
    stroke.startTimeMilliSec = std::move(entry.startTimeMilliSec);
    stroke.endTimeMilliSec = std::move(entry.endTimeMilliSec);
    stroke.penTipColor = entry.penTipColor;
    stroke.isSynchronized = entry.isSynchronized;
    return stroke;
}

// Leaves out the strokes whose pen, note address and start time a stored stroke has. Entries of the
// list itself are not compared with each other: each is what the pen sent.
bool dropStoredStrokes(Database& database, std::vector<ExtensionStrokeData>& strokes)
{
    Statement stored = database.prepare("SELECT 1 FROM \"ExtensionStrokeData\" WHERE mac = ? AND noteInfo = ? "
                                        "AND startTimeMilliSec = ? LIMIT 1");
    if (!stored)
        return false;
    std::size_t kept = 0;
    for (ExtensionStrokeData& stroke : strokes) {
        stored.bind(1, std::string_view(stroke.mac));
        stored.bind(2, std::string_view(stroke.noteInfo));
        stored.bind(3, std::string_view(stroke.startTimeMilliSec));
        const bool known = stored.step();
        if (stored.failed())
            return false;
        stored.reset();
        if (known)
            continue;
        if (&strokes[kept] != &stroke)
            strokes[kept] = std::move(stroke);
        ++kept;
    }
    strokes.resize(kept);
    return true;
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

    // The number is taken inside the transaction: no other writer can store between the two.
    const bool committed = database->write([&] {
        if (stored == StoredStroke::skip && !dropStoredStrokes(*database, strokes))
            return false;
        const std::int64_t first = nextStrokeNumber(*database);
        // Dot ids are not stored: they follow from the number and are made when dots are read.
        for (std::size_t k = 0; k < strokes.size(); ++k)
            strokes[k].dataNumber = first + static_cast<std::int64_t>(k);
        return add(*database, std::span<const ExtensionStrokeData>(strokes));
    });
    if (!committed) {
        platform::trace("realm error:", database->lastError());
        return false;
    }
    platform::trace("===== Stroke Added. note:", note);
    return true;
}

} // namespace

std::string lastLoginAccountOrGuest()
{
    return platform::UserDefaults::standard()->stringForKey("lastLoginAccount").value_or("Guest");
}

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

void addDownloadedStrokesToDB(std::string account, std::vector<StrokeEntry> entries,
                              std::function<void(DownloadedStrokesResult)> done)
{
    realmDBQueue().post([account = std::move(account), entries = std::move(entries), done = std::move(done)]() mutable {
        DownloadedStrokesResult result;
        Database* database = entries.empty() ? nullptr : defaultDatabase();
        if (entries.empty())
            result.committed = true;
        std::vector<ExtensionStrokeData> fresh;
        const auto store = [&] {
            // The starts the account holds, asked once for each pen and page of the list; an entry
            // taken joins them, so a repeat within the list is skipped too. A NUL keeps the texts apart.
            std::unordered_map<std::string, std::unordered_set<std::string>> held;
            fresh.reserve(entries.size());
            for (StrokeEntry& entry : entries) {
                const std::string penAndPage = entry.mac + '\0' + entry.noteInfo;
                auto starts = held.find(penAndPage);
                if (starts == held.end()) {
                    starts = held.emplace(penAndPage, std::unordered_set<std::string>()).first;
                    Statement stored = database->prepare("SELECT startTimeMilliSec FROM ExtensionStrokeData "
                                                         "WHERE account = ? AND mac = ? AND noteInfo = ?");
                    stored.bind(1, std::string_view(account));
                    stored.bind(2, std::string_view(entry.mac));
                    stored.bind(3, std::string_view(entry.noteInfo));
                    while (stored.step())
                        starts->second.emplace(stored.text(0));
                    if (stored.failed())
                        return false;
                }
                if (!starts->second.insert(entry.startTimeMilliSec).second)
                    continue;
                entry.account.reset();
                fresh.push_back(makeStroke(std::move(entry), account));
            }
            const std::int64_t first = nextStrokeNumber(*database);
            for (std::size_t k = 0; k < fresh.size(); ++k)
                fresh[k].dataNumber = first + static_cast<std::int64_t>(k);
            return add(*database, std::span<const ExtensionStrokeData>(fresh));
        };
        if (database) {
            result.committed = database->write(store);
            if (result.committed) {
                result.stored = fresh.size();
                result.skipped = entries.size() - fresh.size();
                platform::trace("downloaded strokes stored:", result.stored, "already held:", result.skipped);
            } else {
                platform::trace("realm error:", database->lastError());
            }
        }
        // The page's strokes go before the caller moves on to the next page.
        std::vector<ExtensionStrokeData>().swap(fresh);
        std::vector<StrokeEntry>().swap(entries);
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
