/*
 * Turns device recording names into start times and builds and reads back the m4a names the import
 * gives recordings. A name of the shape yyMMdd-HHmmss-SSS.wav becomes milliseconds since 1970 as
 * decimal text. An m4a name is that text, an underscore and 12 random digits. The start is read
 * back from the first non-empty underscore-separated piece of the name.
 */
#include "recorder/device/RecordingNames.h"

#include "platform/Trace.h"

#include <charconv>
#include <chrono>
#include <random>

namespace quorvel::recorder {

namespace {

// Reads exactly `width` decimal digits at `offset`; -1 when any is missing or not a digit.
int digitsAt(std::string_view text, std::size_t offset, std::size_t width)
{
    // Also guards against reading past the end, so a short name yields -1 instead of an
    // out-of-range read.
    if (offset + width > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = offset; i < offset + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string_view firstPiece(std::string_view name)
{
    // Leading underscores are skipped: "__123_456.m4a" gives "123", and a name made only of
    // underscores gives an empty piece.
    const std::size_t begin = name.find_first_not_of('_');
    if (begin == std::string_view::npos)
        return {};
    const std::size_t end = name.find('_', begin);
    return name.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

} // namespace

std::string recordingStartTime(std::string_view fileName)
{
    using namespace std::chrono;
    // "210419-153045-123.wav": 21 characters, nothing before or after.
    const bool shaped = fileName.size() == 21 && fileName[6] == '-' && fileName[13] == '-'
        && fileName.substr(17) == ".wav";
    // The digits are read even when the shape check fails; digitsAt checks its own bounds, so the
    // order is harmless.
    const int yy = digitsAt(fileName, 0, 2), mm = digitsAt(fileName, 2, 2), dd = digitsAt(fileName, 4, 2);
    const int hh = digitsAt(fileName, 7, 2), mi = digitsAt(fileName, 9, 2), ss = digitsAt(fileName, 11, 2);
    const int ms = digitsAt(fileName, 14, 3);
    // Month and day must be positive before they are cast to unsigned, so -1 never wraps into a
    // huge value; date.ok() then rejects a month of 13 or a day such as February 30.
    const bool fields = yy >= 0 && mm > 0 && dd > 0 && hh >= 0 && hh <= 23 && mi >= 0 && mi <= 59 && ss >= 0
        && ss <= 59 && ms >= 0;
    const year_month_day date = fields
        ? year_month_day{year{2000 + yy}, month(static_cast<unsigned>(mm)), day(static_cast<unsigned>(dd))}
        : year_month_day{};
    if (!shaped || !fields || !date.ok()) {
        platform::trace("date is nil... return", fileName);
        return {};
    }
    // "210419-153045-123.wav" becomes 2021-04-19 15:30:45.123 UTC, counted in milliseconds since
    // the epoch.
    const auto start = sys_days(date) + hours(hh) + minutes(mi) + seconds(ss) + milliseconds(ms);
    return std::to_string(start.time_since_epoch().count());
}

int systemRandomDigit()
{
    // Seeded once per thread from random_device; each thread then draws from its own generator
    // with no locking.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9)(generator);
}

std::string randomAdder(std::size_t count, const RandomDigit& digit)
{
    std::string digits(count, '0');
    for (char& c : digits)
        c = static_cast<char>('0' + digit());
    return digits;
}

std::string m4aFileName(std::string_view startText, const RandomDigit& digit)
{
    return std::string(startText) + "_" + randomAdder(12, digit) + ".m4a";
}

std::string startTextOfName(std::string_view m4aName)
{
    return std::string(firstPiece(m4aName));
}

std::optional<std::int64_t> readableStartOfName(std::string_view m4aName)
{
    const std::string_view piece = firstPiece(m4aName);
    std::int64_t value = 0;
    const char* begin = piece.data();
    const char* end = begin + piece.size();
    // from_chars takes "-" but not "+"; a signed decimal integer may carry either.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // A leftover tail, as in the piece "123.m4a", an empty piece, or a value too large for int64
    // all give no start.
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

std::int64_t startTimeOfName(std::string_view m4aName)
{
    return readableStartOfName(m4aName).value_or(0);
}

} // namespace quorvel::recorder
