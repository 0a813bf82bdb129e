/*
 * Converts C++ values into the SqlValue alternatives: booleans and integers become int64, floating
 * values become double, texts become std::string, bytes stay a byte vector, and an empty optional
 * becomes monostate.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::store {

// A value bound to a statement parameter: values never become part of SQL text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

// A bool is stored as 1 or 0.
inline SqlValue toSqlValue(bool value) { return std::int64_t{value ? 1 : 0}; }
template <std::integral Integer>
SqlValue toSqlValue(Integer value) { return static_cast<std::int64_t>(value); }
template <std::floating_point Real>
SqlValue toSqlValue(Real value) { return static_cast<double>(value); }
inline SqlValue toSqlValue(std::string_view value) { return std::string(value); }
// Without this overload, a string literal would take the bool overload, because pointer-to-bool is
// a standard conversion and outranks building a string_view.
inline SqlValue toSqlValue(const char* value) { return std::string(value); }
inline SqlValue toSqlValue(const std::string& value) { return value; }
inline SqlValue toSqlValue(const std::vector<std::uint8_t>& value) { return value; }
inline SqlValue toSqlValue(const SqlValue& value) { return value; }
template <typename Value>
SqlValue toSqlValue(const std::optional<Value>& value)
{
    // The monostate is bound as NULL by Statement::bind.
    return value ? toSqlValue(*value) : SqlValue{};
}

} // namespace quorvel::store
