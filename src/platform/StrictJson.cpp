/*
 * Reads a parsed json value into C++ fields strictly: each readJson overload checks the value's
 * kind and range, and on failure returns false and puts a readable message in the caller's error
 * string. JsonObjectReader wraps an object and fetches members through member(). Through take(),
 * it puts the member's name in front of the message of a failed read. After the first failure it
 * hands out no more members.
 */
#include "platform/StrictJson.h"

#include <cmath>
#include <limits>

namespace quorvel::platform {
namespace {

// Always returns false, so callers can return its result directly.
bool mismatch(const json& value, const char* expected, std::string& error)
{
    error = std::string("expected ") + expected + ", found " + value.type_name();
    return false;
}

} // namespace

bool readJson(const json& value, std::string& into, std::string& error)
{
    if (!value.is_string())
        return mismatch(value, "a string", error);
    into = value.get_ref<const std::string&>();
    return true;
}

bool readJson(const json& value, bool& into, std::string& error)
{
    if (!value.is_boolean())
        return mismatch(value, "true or false", error);
    into = value.get<bool>();
    return true;
}

bool readJson(const json& value, std::int64_t& into, std::string& error)
{
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // Unsigned is tested first because the library also counts unsigned numbers as integers;
    // values above INT64_MAX, such as 9223372036854775808, are refused.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            error = value.dump() + " is beyond 64 bits";
            return false;
        }
        into = static_cast<std::int64_t>(value.get<std::uint64_t>());
        return true;
    }
    if (value.is_number_integer()) {
        into = value.get<std::int64_t>();
        return true;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A float counts only when it is whole and within 2^53, where every integer is exact: 3.0
        // gives 3, while 3.5 and 1e300 are refused.
        if (std::trunc(number) != number || std::fabs(number) > kExact) {
            error = value.dump() + " is not a whole number";
            return false;
        }
        into = static_cast<std::int64_t>(number);
        return true;
    }
    return mismatch(value, "an integer", error);
}

std::optional<std::int64_t> wholeNumber(const json& value)
{
    std::string error;
    std::int64_t number = 0;
    return readJson(value, number, error) ? std::optional(number) : std::nullopt;
}

bool readJson(const json& value, std::int32_t& into, std::string& error)
{
    std::int64_t wide = 0;
    if (!readJson(value, wide, error))
        return false;
    // For example 3000000000 reads as a 64-bit integer but is refused here.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
        error = std::to_string(wide) + " is beyond 32 bits";
        return false;
    }
    into = static_cast<std::int32_t>(wide);
    return true;
}

bool readJson(const json& value, double& into, std::string& error)
{
    if (!value.is_number())
        return mismatch(value, "a number", error);
    into = value.get<double>();
    return true;
}

bool readJson(const json& value, float& into, std::string& error)
{
    double wide = 0;
    if (!readJson(value, wide, error))
        return false;
    // Only the magnitude is checked; a value within range but finer than a float can hold is
    // rounded.
    if (std::fabs(wide) > double(std::numeric_limits<float>::max())) {
        error = value.dump() + " does not fit a float";
        return false;
    }
    into = static_cast<float>(wide);
    return true;
}

json parseJsonText(std::string_view text)
{
    // Text with an embedded NUL byte is refused before parsing and gives the same discarded value
    // as a parse failure.
    if (text.find('\0') != std::string_view::npos)
        return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

JsonObjectReader::JsonObjectReader(const json& value, std::string& error)
    : object_(value)
    , error_(error)
{
    if (!value.is_object())
        ok_ = mismatch(value, "an object", error_);
}

bool JsonObjectReader::mismatchedArray(const json& value)
{
    return mismatch(value, "an array", error_);
}

const json* JsonObjectReader::member(const char* key, bool required)
{
    if (!ok_)
        return nullptr;
    const auto found = object_.find(key);
    // A null member counts as missing; a missing optional member gives nullptr and sets no error.
    if (found != object_.end() && !found->is_null())
        return &*found;
    if (required) {
        error_ = std::string("\"") + key + "\" is missing or null";
        ok_ = false;
    }
    return nullptr;
}

bool JsonObjectReader::take(const char* key, bool taken)
{
    if (!taken) {
        // For example, a failed integer read of the key age leaves the message "age": expected an
        // integer, found string.
        error_ = std::string("\"") + key + "\": " + error_;
        ok_ = false;
    }
    return taken;
}

} // namespace quorvel::platform
