#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict, never-throwing reading of the JSON records the maker's services and the browser extension
// send: one rule for every reply. A value of the wrong type or out of its type's range fails, and so
// does every record that holds it. Members a record does not name are ignored.
namespace quorvel::platform {

using nlohmann::json;

// Each reader answers whether the value was taken; on failure it says why in error.
bool readJson(const json& value, std::string& into, std::string& error);
bool readJson(const json& value, bool& into, std::string& error);
// A whole number: written as an integer within 64 bits, or with a zero fraction within ±2^53, where
// a double still holds every integer exactly. Text, true and false are not numbers.
bool readJson(const json& value, std::int64_t& into, std::string& error);
// The same rule without the reason.
std::optional<std::int64_t> wholeNumber(const json& value);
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

    // An array of objects, each read by `fill(JsonObjectReader&, Record&)`.
    template <typename Record, typename Fill>
    JsonObjectReader& requiredList(const char* key, std::vector<Record>& into, Fill fill)
    {
        const json* found = member(key, true);
        if (!found)
            return *this;
        if (!found->is_array()) {
            take(key, mismatchedArray(*found));
            return *this;
        }
        into.clear();
        for (const json& element : *found) {
            Record record{};
            JsonObjectReader reader(element, error_);
            fill(reader, record);
            if (!take(key, reader.ok()))
                return *this;
            into.push_back(std::move(record));
        }
        return *this;
    }

private:
    bool mismatchedArray(const json& value);
    const json* member(const char* key, bool required);
    bool take(const char* key, bool taken);

    const json& object_;
    std::string& error_;
    bool ok_ = true;
};

// A whole JSON text as one value; a discarded value when it is not one. nlohmann's lexer takes a NUL
// byte for the end of the input, even within an explicit length, and would accept whatever follows
// one; a NUL is never JSON (outside a string no token, inside one it must be escaped), so it fails.
json parseJsonText(std::string_view text);

// A whole JSON text read as one record; nothing (and why, when asked) when any part fails.
template <typename T>
std::optional<T> decodeJson(std::string_view text, std::string* why = nullptr)
{
    std::string error;
    const json parsed = parseJsonText(text);
    T record{};
    if (parsed.is_discarded())
        error = "not a JSON text";
    else if (readJson(parsed, record, error))
        return record;
    if (why)
        *why = std::move(error);
    return std::nullopt;
}

// A whole JSON text that is an object, read into a record by `fill(JsonObjectReader&, Record&)`;
// nothing when any member fails.
template <typename Record, typename Fill>
std::optional<Record> decodeJsonObject(std::string_view text, Fill fill)
{
    const json parsed = parseJsonText(text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    std::string error;
    Record record{};
    JsonObjectReader reader(parsed, error);
    fill(reader, record);
    return reader.ok() ? std::optional(std::move(record)) : std::nullopt;
}

} // namespace quorvel::platform
