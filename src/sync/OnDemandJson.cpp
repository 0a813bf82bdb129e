/*
 * Holds the scalar readers and the member bookkeeping behind the on-demand JSON readers. Every
 * number passes through readNumber, which sorts it into signed, unsigned or floating. The integer
 * readers narrow from there with range checks, and the float reader narrows from the double
 * reader. The failure helpers store the message and return false, so each reader can return their
 * result directly. Members sets one bit per required member as it arrives, and complete() checks
 * the bits after the walk.
 */
#include "sync/OnDemandJson.h"

#include <cmath>
#include <limits>

namespace quorvel::sync::fastjson {
namespace {

// A number as the strict reader's parser takes it: an integer within 64 bits (signed or unsigned),
// otherwise a double (an integer beyond 64 bits included).
struct JsonNumber {
    enum class Kind { signedInteger, unsignedInteger, floating } kind = Kind::floating;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double floatingValue = 0;
};

bool readNumber(od::value& value, JsonNumber& into, std::string& error)
{
    od::json_type type{};
    // The type is checked first so that a non-number fails with "expected a number" and not with a
    // simdjson code.
    if (value.type().get(type) || type != od::json_type::number)
        return mismatch(error, "a number");
    od::number number;
    // When get_number fails, as it does for an integer beyond 64 bits, the value is read again
    // below as a double.
    if (!value.get_number().get(number)) {
        switch (number.get_number_type()) {
        case od::number_type::signed_integer:
            into = {JsonNumber::Kind::signedInteger, number.get_int64(), 0, 0};
            return true;
        case od::number_type::unsigned_integer:
            into = {JsonNumber::Kind::unsignedInteger, 0, number.get_uint64(), 0};
            return true;
        case od::number_type::floating_point_number:
            into = {JsonNumber::Kind::floating, 0, 0, number.get_double()};
            return true;
        }
    }
    double wide = 0;
    // If the double read also fails, simdjson's own message is kept.
    if (const auto code = value.get_double().get(wide))
        return failed(error, code);
    into = {JsonNumber::Kind::floating, 0, 0, wide};
    return true;
}

} // namespace

bool failed(std::string& error, std::string why)
{
    // Returns false so that callers can write "return failed(...)".
    error = std::move(why);
    return false;
}

bool failed(std::string& error, simdjson::error_code code)
{
    return failed(error, simdjson::error_message(code));
}

bool mismatch(std::string& error, const char* expected)
{
    return failed(error, std::string("expected ") + expected);
}

bool JsonReader<std::string_view>::read(od::value& value, std::string_view& into, std::string& error)
{
    // A non-zero code means the value is not a string. On success, the view points into the
    // parser's buffer.
    if (value.get_string().get(into))
        return mismatch(error, "a string");
    return true;
}

bool JsonReader<std::string>::read(od::value& value, std::string& into, std::string& error)
{
    std::string_view text;
    // The text is copied so the result outlives the parser.
    if (!readValue(value, text, error))
        return false;
    into.assign(text);
    return true;
}

bool JsonReader<bool>::read(od::value& value, bool& into, std::string& error)
{
    if (value.get_bool().get(into))
        return mismatch(error, "true or false");
    return true;
}

bool JsonReader<std::int64_t>::read(od::value& value, std::int64_t& into, std::string& error)
{
    // 3.0 reads as 3 and 3.5 fails. 2^53 itself passes, but 1e16 fails even though it is whole,
    // because above 2^53 not every integer has an exact double.
    constexpr double kExact = 9007199254740992.0;  // 2^53
    JsonNumber number;
    if (!readNumber(value, number, error))
        return false;
    switch (number.kind) {
    case JsonNumber::Kind::signedInteger:
        into = number.signedValue;
        return true;
    case JsonNumber::Kind::unsignedInteger:
        // For example, 18446744073709551615 fails here.
        if (number.unsignedValue > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return failed(error, "a number beyond 64 bits");
        into = static_cast<std::int64_t>(number.unsignedValue);
        return true;
    case JsonNumber::Kind::floating:
        break;
    }
    if (std::trunc(number.floatingValue) != number.floatingValue || std::fabs(number.floatingValue) > kExact)
        return failed(error, "not a whole number");
    into = static_cast<std::int64_t>(number.floatingValue);
    return true;
}

bool JsonReader<std::int32_t>::read(od::value& value, std::int32_t& into, std::string& error)
{
    std::int64_t wide = 0;
    if (!readValue(value, wide, error))
        return false;
    // For example, 3000000000 reads as an int64 but fails here.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return failed(error, "a number beyond 32 bits");
    into = static_cast<std::int32_t>(wide);
    return true;
}

bool JsonReader<double>::read(od::value& value, double& into, std::string& error)
{
    JsonNumber number;
    if (!readNumber(value, number, error))
        return false;
    // Integers are widened to double, and an unsigned value above 2^53 may be rounded.
    into = number.kind == JsonNumber::Kind::signedInteger     ? double(number.signedValue)
           : number.kind == JsonNumber::Kind::unsignedInteger ? double(number.unsignedValue)
                                                              : number.floatingValue;
    return true;
}

bool JsonReader<float>::read(od::value& value, float& into, std::string& error)
{
    double wide = 0;
    if (!readValue(value, wide, error))
        return false;
    // 1e39 fails here, while a tiny value such as 1e-50 passes and becomes 0.
    if (std::fabs(wide) > double(std::numeric_limits<float>::max()))
        return failed(error, "a number that does not fit a float");
    into = static_cast<float>(wide);
    return true;
}

bool Members::complete() const
{
    for (std::size_t i = 0; i < required_.size(); ++i) {
        // Bit i stands for required_[i]; the first missing member found is the one reported.
        if (!(seen_ & (1u << i)))
            return failed(error_, quoted(required_[i]) + " is missing or null");
    }
    return true;
}

bool Members::named(const char* key, bool taken)
{
    // Prefixes the key to the reader's message, as in "\"fileSize\": expected a number"; nested
    // failures collect one prefix per level.
    return taken || failed(error_, quoted(key) + ": " + error_);
}

std::string Members::quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

bool Members::isNull(od::value& value)
{
    bool null = false;
    // When is_null itself fails, the value counts as not null, so the type reader reports the
    // failure instead.
    return !value.is_null().get(null) && null;
}

simdjson::padded_string_view padded(std::string_view text, std::size_t capacity, simdjson::padded_string& copy)
{
    // The text is used in place only when the buffer has SIMDJSON_PADDING readable bytes past its
    // end. Otherwise the view points into copy.
    if (capacity >= text.size() + simdjson::SIMDJSON_PADDING)
        return simdjson::padded_string_view(text.data(), text.size(), capacity);
    copy = simdjson::padded_string(text);
    return simdjson::padded_string_view(copy);
}

} // namespace quorvel::sync::fastjson
