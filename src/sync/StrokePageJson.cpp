#include "sync/StrokePageJson.h"

#include "platform/Base64.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace quorvel::sync {
namespace {

namespace od = simdjson::ondemand;
static_assert(simdjson::SIMDJSON_PADDING <= kJsonReadPadding);

struct DataText;
struct ReplyElement;
bool readValue(od::value& value, LinkData& into, std::string& error);
bool readValue(od::value& value, Stroke& into, std::string& error);
bool readValue(od::value& value, Page& into, std::string& error);
bool readValue(od::value& value, InkServerData& into, std::string& error);
bool readValue(od::value& value, DataText& into, std::string& error);
bool readValue(od::value& value, ReplyElement& into, std::string& error);

bool failed(std::string& error, std::string why)
{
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
    if (value.type().get(type) || type != od::json_type::number)
        return mismatch(error, "a number");
    od::number number;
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
    if (const auto code = value.get_double().get(wide))
        return failed(error, code);
    into = {JsonNumber::Kind::floating, 0, 0, wide};
    return true;
}

bool readValue(od::value& value, std::string_view& into, std::string& error)
{
    if (value.get_string().get(into))
        return mismatch(error, "a string");
    return true;
}

bool readValue(od::value& value, std::string& into, std::string& error)
{
    std::string_view text;
    if (!readValue(value, text, error))
        return false;
    into.assign(text);
    return true;
}

bool readValue(od::value& value, bool& into, std::string& error)
{
    if (value.get_bool().get(into))
        return mismatch(error, "true or false");
    return true;
}

bool readValue(od::value& value, std::int64_t& into, std::string& error)
{
    constexpr double kExact = 9007199254740992.0;  // 2^53
    JsonNumber number;
    if (!readNumber(value, number, error))
        return false;
    switch (number.kind) {
    case JsonNumber::Kind::signedInteger:
        into = number.signedValue;
        return true;
    case JsonNumber::Kind::unsignedInteger:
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

bool readValue(od::value& value, std::int32_t& into, std::string& error)
{
    std::int64_t wide = 0;
    if (!readValue(value, wide, error))
        return false;
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return failed(error, "a number beyond 32 bits");
    into = static_cast<std::int32_t>(wide);
    return true;
}

bool readValue(od::value& value, double& into, std::string& error)
{
    JsonNumber number;
    if (!readNumber(value, number, error))
        return false;
    into = number.kind == JsonNumber::Kind::signedInteger     ? double(number.signedValue)
           : number.kind == JsonNumber::Kind::unsignedInteger ? double(number.unsignedValue)
                                                              : number.floatingValue;
    return true;
}

bool readValue(od::value& value, float& into, std::string& error)
{
    double wide = 0;
    if (!readValue(value, wide, error))
        return false;
    if (std::fabs(wide) > double(std::numeric_limits<float>::max()))
        return failed(error, "a number that does not fit a float");
    into = static_cast<float>(wide);
    return true;
}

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


template <typename T>
bool readValue(od::value& value, std::vector<T>& into, std::string& error)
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
    bool complete() const
    {
        for (std::size_t i = 0; i < required_.size(); ++i) {
            if (!(seen_ & (1u << i)))
                return failed(error_, quoted(required_[i]) + " is missing or null");
        }
        return true;
    }

    bool named(const char* key, bool taken)
    {
        return taken || failed(error_, quoted(key) + ": " + error_);
    }

private:
    static std::string quoted(const char* key) { return std::string("\"") + key + "\""; }
    bool isNull(od::value& value)
    {
        bool null = false;
        return !value.is_null().get(null) && null;
    }

    std::string& error_;
    std::span<const char* const> required_;
    unsigned seen_ = 0;
};

bool readValue(od::value& value, LinkData& into, std::string& error)
{
    Members members(error, {});
    return forEachMember(value, error, [&](std::string_view key, od::value& member) {
        if (key == "uri")
            return members.optional(member, "uri", into.uri);
        if (key == "time")
            return members.optional(member, "time", into.time);
        return true;
    });
}

bool readValue(od::value& value, Stroke& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"color", "startTime", "mac", "dots", "dotCount", "updated"};
    Members members(error, kRequired);
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             if (key == "linkType")
                                 return members.optional(member, "linkType", into.linkType);
                             if (key == "linkData")
                                 return members.optional(member, "linkData", into.linkData);
                             if (key == "color")
                                 return members.required(member, 0, into.color);
                             if (key == "thickness")
                                 return members.optional(member, "thickness", into.thickness);
                             if (key == "penTipType")
                                 return members.optional(member, "penTipType", into.penTipType);
                             if (key == "startTime")
                                 return members.required(member, 1, into.startTime);
                             if (key == "mac")
                                 return members.required(member, 2, into.mac);
                             if (key == "dots")
                                 return members.required(member, 3, into.dots);
                             if (key == "dotCount")
                                 return members.required(member, 4, into.dotCount);
                             if (key == "updated")
                                 return members.required(member, 5, into.updated);
                             return true;
                         })
        && members.complete();
}

bool readValue(od::value& value, Page& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"section", "owner", "bookCode", "bookName", "pageNumber", "strokes"};
    Members members(error, kRequired);
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             if (key == "section")
                                 return members.required(member, 0, into.section);
                             if (key == "owner")
                                 return members.required(member, 1, into.owner);
                             if (key == "bookCode")
                                 return members.required(member, 2, into.bookCode);
                             if (key == "bookName")
                                 return members.required(member, 3, into.bookName);
                             if (key == "pageNumber")
                                 return members.required(member, 4, into.pageNumber);
                             if (key == "strokes")
                                 return members.required(member, 5, into.strokes);
                             return true;
                         })
        && members.complete();
}

bool readValue(od::value& value, InkServerData& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"page"};
    Members members(error, kRequired);
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             return key != "page" || members.required(member, 0, into.page);
                         })
        && members.complete();
}

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An element's "data", the bulk of a reply: taken where it lies in the reply text, unless it holds
// escapes, which are rare in Base64 and then read out.
struct DataText {
    std::string_view text;
    std::string unescaped;
    bool escaped = false;

    std::string_view base64() const { return escaped ? std::string_view(unescaped) : text; }
};

// One element of the reply: its "data"; the rest is only checked.
struct ReplyElement {
    DataText data;
};

bool readValue(od::value& value, DataText& into, std::string& error)
{
    od::json_type type{};
    if (value.type().get(type) || type != od::json_type::string)
        return mismatch(error, "a string");
    std::string_view token = value.raw_json_token();
    // The token runs up to the next one: the closing quote and any blanks after it.
    while (!token.empty() && isJsonBlank(token.back()))
        token.remove_suffix(1);
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return mismatch(error, "a string");
    const std::string_view content = token.substr(1, token.size() - 2);
    if (content.find('\\') == std::string_view::npos) {
        into.text = content;
        return true;
    }
    std::string_view unescaped;
    if (value.get_string().get(unescaped))
        return mismatch(error, "a string");
    into.unescaped.assign(unescaped);
    into.escaped = true;
    return true;
}

bool readValue(od::value& value, ReplyElement& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"userDataId", "uploadHandle", "mimeType", "data",
                                                "tag",        "createDate",   "uploadDate", "dataSize"};
    Members members(error, kRequired);
    std::string_view text;
    std::int32_t size = 0;
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             for (std::size_t i = 0; i < std::size(kRequired); ++i) {
                                 if (key != kRequired[i])
                                     continue;
                                 if (i == 3)
                                     return members.required(member, i, into.data);
                                 if (i == 7)
                                     return members.required(member, i, size);
                                 return members.required(member, i, text);
                             }
                             return true;
                         })
        && members.complete();
}

struct ReplyFields {
    std::vector<ReplyElement> elements;
    std::string nextDataPointer;
    bool hasMore = false;
};

bool readReply(od::value& value, ReplyFields& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"kind",        "totalElements",       "resultElements", "nextDataPointer",
                                                "previousDataPointer", "totalDataSize", "hasMore"};
    Members members(error, kRequired);
    std::string_view text;
    std::int32_t count = 0;
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             if (key == "kind")
                                 return members.required(member, 0, text);
                             if (key == "totalElements")
                                 return members.required(member, 1, count);
                             if (key == "resultElements")
                                 return members.required(member, 2, into.elements);
                             if (key == "nextDataPointer")
                                 return members.required(member, 3, into.nextDataPointer);
                             if (key == "previousDataPointer")
                                 return members.required(member, 4, text);
                             if (key == "totalDataSize")
                                 return members.required(member, 5, count);
                             if (key == "hasMore")
                                 return members.required(member, 6, into.hasMore);
                             return true;
                         })
        && members.complete();
}

// The text as the reader takes it: in place when enough may be read past its end, else copied into
// `copy`, which must outlive every use of what is read from it.
simdjson::padded_string_view padded(std::string_view text, std::size_t capacity, simdjson::padded_string& copy)
{
    if (capacity >= text.size() + simdjson::SIMDJSON_PADDING)
        return simdjson::padded_string_view(text.data(), text.size(), capacity);
    copy = simdjson::padded_string(text);
    return simdjson::padded_string_view(copy);
}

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

} // namespace

std::string paddedJsonText(std::size_t size)
{
    std::string text;
    text.reserve(size + kJsonReadPadding);
    text.resize(size);
    return text;
}

std::optional<StrokePageReply> readStrokePageReply(std::string_view text, std::size_t capacity, std::string* why)
{
    std::string error;
    ReplyFields fields;
    simdjson::padded_string copy;
    // The elements' data stays where it lies in the text; the reader and its buffers go before the pages
    // are decoded, so the reply's reading and its pages never hold memory at the same time.
    if (!readDocument(padded(text, capacity, copy), error,
                      [&](od::value& root) { return readReply(root, fields, error); })) {
        if (why)
            *why = std::move(error);
        return std::nullopt;
    }
    StrokePageReply reply;
    reply.nextDataPointer = std::move(fields.nextDataPointer);
    reply.hasMore = fields.hasMore;
    reply.pageTexts.reserve(fields.elements.size());
    for (ReplyElement& element : fields.elements) {
        const std::string_view base64 = element.data.base64();
        std::optional<std::string> page;
        if (const auto size = platform::decodedBase64Size(base64)) {
            page = paddedJsonText(*size);
            if (!platform::decodeBase64StrictInto(base64, reinterpret_cast<std::uint8_t*>(page->data())))
                page.reset();
        }
        reply.pageTexts.push_back(std::move(page));
        element = {};
    }
    return reply;
}

std::optional<InkServerData> readInkServerPage(std::string_view text, std::size_t capacity, std::string* why)
{
    std::string error;
    InkServerData page;
    simdjson::padded_string copy;
    if (!readDocument(padded(text, capacity, copy), error, [&](od::value& root) { return readValue(root, page, error); })) {
        if (why)
            *why = std::move(error);
        return std::nullopt;
    }
    return page;
}

} // namespace quorvel::sync
