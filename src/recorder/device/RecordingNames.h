#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// The device names a recording by its start in UTC: "yyMMdd-HHmmss-SSS.wav". Gives the start in whole
// milliseconds since 1970 as decimal text, or "" (traced) for any other name or an impossible date.
// Years are 2000 + yy.
std::string recordingStartTime(std::string_view fileName);

// One decimal digit, uniformly from 0 to 9; injectable so tests can fix the names.
using RandomDigit = std::function<int()>;
int systemRandomDigit();

// `count` random decimal digits, leading zeros kept.
std::string randomAdder(std::size_t count, const RandomDigit& digit = systemRandomDigit);

// The m4a name of a recording or a session: "<start>_<12 random digits>.m4a".
std::string m4aFileName(std::string_view startText, const RandomDigit& digit = systemRandomDigit);

// The start text of an m4a name: its first non-empty "_" piece (for "_123.m4a" that is "123.m4a").
std::string startTextOfName(std::string_view m4aName);

// The start of an m4a name as a number: the first non-empty "_" piece read whole as a signed decimal
// integer; none when it is not one, as for a recording whose device name gave no start.
std::optional<std::int64_t> readableStartOfName(std::string_view m4aName);
// The same, 0 when it is not one.
std::int64_t startTimeOfName(std::string_view m4aName);

} // namespace quorvel::recorder
