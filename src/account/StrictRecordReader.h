#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict decoding of the records the maker's services send: a required member that is missing, or
// any member of the wrong type, and the record does not decode. Members a record does not name are
// ignored. Never throws.
namespace quorvel::account {

// Reads the members of one JSON object into a record's fields.
class StrictReader {
public:
    explicit StrictReader(const nlohmann::json& object) : object_(object) {}

    bool ok() const { return ok_; }

    template <typename T>
    void required(const char* key, T& out)
    {
        const auto found = object_.find(key);
        if (found == object_.end() || !read(*found, out))
            ok_ = false;
    }

    // Null counts as absent.
    template <typename T>
    void optional(const char* key, std::optional<T>& out)
    {
        const auto found = object_.find(key);
        if (found == object_.end() || found->is_null())
            return;
        T value{};
        if (read(*found, value))
            out = std::move(value);
        else
            ok_ = false;
    }

    // An array of objects, each read by `fill(StrictReader&, Record&)`.
    template <typename Record, typename Fill>
    void requiredList(const char* key, std::vector<Record>& out, Fill fill)
    {
        const auto found = object_.find(key);
        if (found == object_.end() || !found->is_array()) {
            ok_ = false;
            return;
        }
        out.clear();
        for (const nlohmann::json& element : *found) {
            Record record{};
            StrictReader reader(element);
            if (!element.is_object() || (fill(reader, record), !reader.ok())) {
                ok_ = false;
                return;
            }
            out.push_back(std::move(record));
        }
    }

private:
    static bool read(const nlohmann::json& value, std::string& out)
    {
        if (!value.is_string())
            return false;
        out = value.get<std::string>();
        return true;
    }

    static bool read(const nlohmann::json& value, std::int64_t& out)
    {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return false;
            out = static_cast<std::int64_t>(number);
            return true;
        }
        if (!value.is_number_integer())
            return false;
        out = value.get<std::int64_t>();
        return true;
    }

    static bool read(const nlohmann::json& value, bool& out)
    {
        if (!value.is_boolean())
            return false;
        out = value.get<bool>();
        return true;
    }

    const nlohmann::json& object_;
    bool ok_ = true;
};

// The record from a text that is a UTF-8 JSON object whose members pass `fill`'s reads.
template <typename Record, typename Fill>
std::optional<Record> decodeStrictly(std::string_view text, Fill fill)
{
    const nlohmann::json object = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    Record record{};
    StrictReader reader(object);
    fill(reader, record);
    return reader.ok() ? std::optional(std::move(record)) : std::nullopt;
}

} // namespace quorvel::account
