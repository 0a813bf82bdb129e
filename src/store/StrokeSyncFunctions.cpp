/*
 * Reads an account's unsynchronised strokes, either as a light index of a few columns or only
 * those with given numbers, and marks given numbers synchronised on the database queue. Both paths
 * pass the numbers as one JSON array text bound to a single parameter, which SQLite's json_each
 * expands inside the statement.
 */
#include "store/DBFunctionForQuorvel.h"

#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "store/db/DefaultDatabase.h"

#include <charconv>

namespace quorvel::store {
namespace {

// The numbers as one JSON array, bound as one parameter: a group's thousands of numbers make one
// statement, with no SQL text built from them.
std::string numberList(std::span<const std::int64_t> numbers)
{
    std::string list = "[";
    // Any int64 fits: at most 19 digits and a sign.
    char buffer[24];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // A comma goes before every number but the first: {3, 7} gives "[3,7]"; an empty span
        // gives "[]", which matches no stroke.
        if (i)
            list += ',';
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, numbers[i]).ptr;
        list.append(buffer, end);
    }
    list += ']';
    return list;
}

constexpr const char* kAmongNumbers = "dataNumber IN (SELECT value FROM json_each(?))";

} // namespace

Results<ExtensionStrokeData> getUnsynchronizedStrokeIndex(std::string_view account)
{
    // Loads only these four columns of each stroke.
    return getUnsynchronizedStrokes(account).only({"dataNumber", "noteInfo", "startTimeMilliSec", "ombrithJsonStr"});
}

Results<ExtensionStrokeData> getUnsynchronizedStrokes(std::string_view account, std::span<const std::int64_t> numbers)
{
    return getUnsynchronizedStrokes(account).filter(kAmongNumbers, numberList(numbers));
}

void markStrokesSynchronized(std::string account, std::vector<std::int64_t> numbers, std::function<void(bool committed)> done)
{
    realmDBQueue().post([account = std::move(account), numbers = std::move(numbers), done = std::move(done)] {
        Database* database = defaultDatabase();
        // The account filter keeps numbers from touching other accounts' strokes; with no
        // database, nothing is written and the answer is false.
        const bool committed = database && database->write([&] {
            return objects<ExtensionStrokeData>(*database)
                .filter("account = ?", account)
                .filter(kAmongNumbers, numberList(numbers))
                .setValue("isSynchronized", true);
        });
        if (committed)
            platform::trace("strokes synchronized:", numbers.size());
        else if (database)
            platform::trace("realm error:", database->lastError());
        // done runs on the database queue's thread, not the caller's.
        if (done)
            done(committed);
    });
}

} // namespace quorvel::store
