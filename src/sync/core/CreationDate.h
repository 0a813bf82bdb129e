#pragma once

#include <string>

namespace quorvel::sync {

// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" of a time in milliseconds since 1970, in UTC on the Gregorian
// calendar whatever the machine's time zone or locale; a fraction of a millisecond is cut off. A time
// that is not finite or lies beyond ±2^63 ms is dated at the start of 1970.
std::string creationDateText(double milliseconds);

} // namespace quorvel::sync
