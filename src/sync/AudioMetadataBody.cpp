/*
 * Derives a recording's end time from the start time at the front of its name plus its running
 * time, and writes the JSON body of the metadata update.
 */
#include "sync/AudioMetadataBody.h"

#include "store/records/RectText.h"
#include "sync/core/StrictJson.h"
#include "sync/core/SyncEnums.h"

#include <cmath>
#include <limits>

namespace quorvel::sync {
namespace {

// 2^63: the first double beyond the 64-bit range.
constexpr double kBeyondInt64 = 9223372036854775808.0;

// Empty parts are skipped: "__12_3" reads "12". Only the first non-empty part is tried, and when
// it is not a decimal number the start is 0. A name without "_" is read whole.
double startOf(std::string_view fileName)
{
    std::size_t begin = 0;
    while (begin < fileName.size()) {
        const std::size_t end = std::min(fileName.find('_', begin), fileName.size());
        if (end > begin)
            return store::readDecimal(fileName.substr(begin, end - begin)).value_or(0);
        begin = end + 1;
    }
    return 0;
}

} // namespace

std::optional<std::int64_t> recordingEndTime(std::string_view fileName, std::int64_t durationMicroseconds)
{
    if (durationMicroseconds <= 0)
        return std::nullopt;
    const double start = startOf(fileName);
    if (!std::isfinite(start))
        return std::nullopt;
    // A whole start in range is added as integers. For example, a start of 1700000000000 and
    // 2500000 µs give 2500 ms and an end of 1700000002500.
    if (std::trunc(start) == start && start >= -kBeyondInt64 && start < kBeyondInt64) {
        const auto whole = static_cast<std::int64_t>(start);
        const std::int64_t milliseconds = durationMicroseconds / 1000;
        // The milliseconds are never negative here, so only the upper bound can be crossed.
        if (whole > std::numeric_limits<std::int64_t>::max() - milliseconds)
            return std::nullopt;
        return whole + milliseconds;
    }
    // A fractional start is added in double and truncated: 10.5 plus 2500000 µs gives 2510.5,
    // which becomes 2510.
    const double end = std::trunc(start + static_cast<double>(durationMicroseconds) / 1000.0);
    // -2^63 is a valid int64 but 2^63 is not, hence the closed lower and open upper bound.
    if (!std::isfinite(end) || end < -kBeyondInt64 || end >= kBeyondInt64)
        return std::nullopt;
    return static_cast<std::int64_t>(end);
}

std::optional<std::string> audioMetadataBody(std::int64_t endTime, const std::set<std::string>& pages)
{
    json keys = json::array();
    for (const std::string& page : pages)
        keys.push_back(page);
    // An empty set still yields the array text [""].
    if (keys.empty())
        keys.push_back("");
    const auto contentType = pages.empty() ? MetaDataContentTypeEnum::strokeNotExist : MetaDataContentTypeEnum::strokeExist;
    try {
        // "pages" holds the array's dumped text, so it is a string inside the body, not a nested
        // array.
        const json body{{"endTime", std::to_string(endTime)},
                        {"pages", keys.dump()},
                        {"contentType", std::string(text(contentType))}};
        return body.dump();
    } catch (const json::type_error&) {
        return std::nullopt;  // a key that is not UTF-8
    }
}

} // namespace quorvel::sync
