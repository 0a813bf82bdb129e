#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::platform {

using Timestamp = std::chrono::system_clock::time_point;

// A dictionary of texts, as some settings keep (the stored login entries).
using TextDictionary = std::map<std::string, std::string, std::less<>>;

// The values that user defaults and notification user info carry.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Timestamp,
                           std::vector<std::uint8_t>, TextDictionary>;

using ValueMap = std::map<std::string, Value, std::less<>>;

template <typename T>
std::optional<T> valueAs(const Value& value)
{
    if (const T* held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

} // namespace quorvel::platform
