#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict, never-throwing reading of the JSON records the synchronisation receives. A value of the
// wrong type or out of its type's range fails, and so does every record that holds it.
namespace quorvel::sync {

using nlohmann::json;

// Each reader answers whether the value was taken; on failure it says why in error.
bool readJson(const json& value, std::string& into, std::string& error);
bool readJson(const json& value, bool& into, std::string& error);
// A whole number: written as an integer, or with a zero fraction within ±2^53, where a double
// still holds every integer exactly.
bool readJson(const json& value, std::int64_t& into, std::string& error);
bool readJson(const json& value, std::int32_t& into, std::string& error);
bool readJson(const json& value, double& into, std::string& error);
bool readJson(const json& value, float& into, std::string& error);  // any number within float's range

template <typename T>
bool readJson(const json& value, std::vector<T>& into, std::string& error)
{
    if (!value.is_array()) {
        error = std::string("expected an array, found ") + value.type_name();
        return false;
    }
    into.clear();
    into.reserve(value.size());
    for (const json& element : value) {
        T item{};
        if (!readJson(element, item, error)) {
            error = "[" + std::to_string(into.size()) + "]: " + error;
            return false;
        }
        into.push_back(std::move(item));
    }
    return true;
}

// The members of one JSON object. The first failure sticks: later reads do nothing.
class JsonObjectReader {
public:
    JsonObjectReader(const json& value, std::string& error);

    bool ok() const { return ok_; }

    // Present, not null and of the member's type.
    template <typename T>
    JsonObjectReader& required(const char* key, T& into)
    {
        if (const json* found = member(key, true))
            take(key, readJson(*found, into, error_));
        return *this;
    }

    // Absent or null gives nothing; any other value must be of the member's type.
    template <typename T>
    JsonObjectReader& optional(const char* key, std::optional<T>& into)
    {
        into.reset();
        if (const json* found = member(key, false)) {
            T value{};
            if (take(key, readJson(*found, value, error_)))
                into = std::move(value);
        }
        return *this;
    }

private:
    const json* member(const char* key, bool required);
    bool take(const char* key, bool taken);

    const json& object_;
    std::string& error_;
    bool ok_ = true;
};

// A whole JSON text read as one record; nothing (and why, when asked) when any part fails.
template <typename T>
std::optional<T> decodeJson(std::string_view text, std::string* why = nullptr)
{
    std::string error;
    const json parsed = json::parse(text, nullptr, false);
    T record{};
    if (parsed.is_discarded())
        error = "not a JSON text";
    else if (readJson(parsed, record, error))
        return record;
    if (why)
        *why = std::move(error);
    return std::nullopt;
}

} // namespace quorvel::sync
