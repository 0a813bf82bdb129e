/*
 * Formats a millisecond time as UTC text with integer arithmetic only. The time is floored and
 * split into whole days and the millisecond of the day. civilFromDays turns the days into a
 * Gregorian date, and snprintf prints both parts with fixed-width fields.
 */
#include "sync/core/CreationDate.h"

#include "platform/Trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quorvel::sync {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date (H. Hinnant's days-to-civil algorithm).
CivilDate civilFromDays(std::int64_t days)
{
    // This shifts day 0 to 0000-03-01, so each year starts in March and the leap day falls at its
    // end; 146097 is the number of days in 400 Gregorian years.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // shiftedMonth counts from March as 0, so 10 and 11 are January and February, which belong to
    // the following year. That is why the year gets the +1 below.
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

std::string creationDateText(double milliseconds)
{
    // 2^63 itself is out of range: the largest double below it is the last one taken.
    constexpr double kLimit = 9223372036854775808.0;
    std::int64_t time = 0;
    if (std::isfinite(milliseconds) && std::floor(milliseconds) < kLimit && std::floor(milliseconds) >= -kLimit)
        time = static_cast<std::int64_t>(std::floor(milliseconds));
    else
        platform::trace("creation date: the time", milliseconds, "is out of range; dated at 1970");

    std::int64_t days = time / kMillisecondsPerDay;
    std::int64_t ofDay = time % kMillisecondsPerDay;
    // % truncates toward zero, so a negative remainder borrows a day. For example, -1 ms gives
    // days -1 and ofDay 86,399,999, which prints as 1969-12-31T23:59:59.999Z.
    if (ofDay < 0) {
        ofDay += kMillisecondsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                                     static_cast<long long>(date.year), date.month, date.day,
                                     static_cast<int>(ofDay / 3'600'000), static_cast<int>(ofDay / 60'000 % 60),
                                     static_cast<int>(ofDay / 1000 % 60), static_cast<int>(ofDay % 1000));
    return std::string(text, static_cast<std::size_t>(length));
}

} // namespace quorvel::sync
