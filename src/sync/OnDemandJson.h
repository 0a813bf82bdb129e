#pragma once

#include <simdjson.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Strict reading of JSON with simdjson's on-demand reader, by the rules of the strict JSON reader
// (sync/core/StrictJson.h): a value of the wrong type or out of its type's range fails, and so does
// every record that holds it; whole numbers may be written with a zero fraction within 2^53. Values of
// members that are not read are skipped, not checked. For the page replies, where nlohmann's tree
// cannot keep up; only the readers of those records include it.
namespace quorvel::sync::fastjson {

namespace od = simdjson::ondemand;

bool failed(std::string& error, std::string why);
bool failed(std::string& error, simdjson::error_code code);
bool mismatch(std::string& error, const char* expected);

// The reader of one type of value; each type it reads has a specialisation.
template <typename T>
struct JsonReader;

template <typename T>
bool readValue(od::value& value, T& into, std::string& error)
{
    return JsonReader<T>::read(value, into, error);
}

#define QUORVEL_FAST_JSON_SCALAR(T)                                                                        \
    template <>                                                                                           \
    struct JsonReader<T> {                                                                                \
        static bool read(od::value& value, T& into, std::string& error);                                  \
    }

QUORVEL_FAST_JSON_SCALAR(std::string_view);  // checked, not copied: it points into the reader
QUORVEL_FAST_JSON_SCALAR(std::string);
QUORVEL_FAST_JSON_SCALAR(bool);
QUORVEL_FAST_JSON_SCALAR(std::int64_t);
QUORVEL_FAST_JSON_SCALAR(std::int32_t);
QUORVEL_FAST_JSON_SCALAR(double);
QUORVEL_FAST_JSON_SCALAR(float);  // any number within a float's range
#undef QUORVEL_FAST_JSON_SCALAR

template <typename T>
struct JsonReader<std::vector<T>> {
    static bool read(od::value& value, std::vector<T>& into, std::string& error)
    {
        od::array array;
        if (value.get_array().get(array))
            return mismatch(error, "an array");
        into.clear();
        for (auto item : array) {
            od::value element;
            if (const auto code = std::move(item).get(element))
                return failed(error, code);
            T read{};
            if (!readValue(element, read, error))
                return failed(error, "[" + std::to_string(into.size()) + "]: " + error);
            into.push_back(std::move(read));
        }
        return true;
    }
};

// Calls visit(key, value) for each member of an object, in order, until one answers false.
template <typename Visit>
bool forEachMember(od::value& value, std::string& error, Visit visit)
{
    od::object object;
    if (value.get_object().get(object))
        return mismatch(error, "an object");
    for (auto member : object) {
        od::field field;
        if (const auto code = std::move(member).get(field))
            return failed(error, code);
        std::string_view key;
        if (const auto code = field.unescaped_key().get(key))
            return failed(error, code);
        if (!visit(key, field.value()))
            return false;
    }
    return true;
}

// The members of one object by key: required ones present, not null and of their type; optional
// ones absent or null give none.
class Members {
public:
    Members(std::string& error, std::span<const char* const> required) : error_(error), required_(required) {}

    template <typename T>
    bool required(od::value& value, std::size_t index, T& into)
    {
        if (isNull(value))
            return failed(error_, quoted(required_[index]) + " is missing or null");
        seen_ |= 1u << index;
        return named(required_[index], readValue(value, into, error_));
    }

    template <typename T>
    bool optional(od::value& value, const char* key, std::optional<T>& into)
    {
        into.reset();
        if (isNull(value))
            return true;
        T read{};
        if (!named(key, readValue(value, read, error_)))
            return false;
        into = std::move(read);
        return true;
    }

    // After the walk: whether every required member came.
    bool complete() const;
    bool named(const char* key, bool taken);

private:
    static std::string quoted(const char* key);
    static bool isNull(od::value& value);

    std::string& error_;
    std::span<const char* const> required_;
    unsigned seen_ = 0;
};

// The text as the reader takes it: in place when enough may be read past its end, else copied into
// `copy`, which must outlive every use of what is read from it.
simdjson::padded_string_view padded(std::string_view text, std::size_t capacity, simdjson::padded_string& copy);

// Reads the whole text as one value with `read`; text that follows it fails.
template <typename Read>
bool readDocument(simdjson::padded_string_view text, std::string& error, Read read)
{
    od::parser parser;
    od::document document;
    if (const auto code = parser.iterate(text).get(document))
        return failed(error, code);
    od::value root;
    if (const auto code = document.get_value().get(root))
        return failed(error, code);
    if (!read(root))
        return false;
    const char* location = nullptr;
    if (!document.current_location().get(location))
        return failed(error, "text after the value");
    return true;
}

} // namespace quorvel::sync::fastjson
