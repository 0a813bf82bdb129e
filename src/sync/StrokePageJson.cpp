/*
 * Reads the ink store's stroke page replies and page records with simdjson through the fastjson
 * helpers, in one pass and without building a tree. readStrokePageReply reads the outer reply with
 * readReply and keeps the next pointer, the has-more flag and each element's "data". That data is
 * kept as a view into the reply text unless it holds escapes, and is then Base64-decoded into its
 * own padded string. readInkServerPage later reads one such string into an InkServerData through
 * the Page, Stroke and LinkData readers. Each reader works the same way: forEachMember visits the
 * object's keys, Members notes the required keys seen by their index in kRequired, and complete()
 * fails the read when one never appeared. Keys the download does not use are still read into
 * scratch variables, so their types are checked.
 */
#include "sync/StrokePageJson.h"

#include "platform/Base64.h"
#include "sync/OnDemandJson.h"

#include <cstdint>

namespace quorvel::sync {
namespace {

// An element's "data", the bulk of a reply: taken where it lies in the reply text, unless it holds
// escapes, which are rare in Base64 and then read out.
struct DataText {
    // This is a view into the reply text, or into its padded copy. It is valid only while that
    // text lives, and it is used when escaped is false.
    std::string_view text;
    // Filled, and escaped set, only when the raw token holds a backslash.
    std::string unescaped;
    bool escaped = false;

    std::string_view base64() const { return escaped ? std::string_view(unescaped) : text; }
};

// One element of the reply: its "data"; the rest is only checked.
struct ReplyElement {
    DataText data;
};

// What readReply keeps of the outer reply. The kind, totalElements, previousDataPointer and
// totalDataSize keys are checked but dropped.
struct ReplyFields {
    std::vector<ReplyElement> elements;
    std::string nextDataPointer;
    bool hasMore = false;
};

// The four JSON whitespace characters, used to trim the raw token.
bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// The readers of the ink store's records, each read as strictly as its nlohmann reader.
namespace fastjson {
template <>
struct JsonReader<LinkData> {
    static bool read(od::value& value, LinkData& into, std::string& error);
};
template <>
struct JsonReader<Stroke> {
    static bool read(od::value& value, Stroke& into, std::string& error);
};
template <>
struct JsonReader<Page> {
    static bool read(od::value& value, Page& into, std::string& error);
};
template <>
struct JsonReader<InkServerData> {
    static bool read(od::value& value, InkServerData& into, std::string& error);
};
template <>
struct JsonReader<DataText> {
    static bool read(od::value& value, DataText& into, std::string& error);
};
template <>
struct JsonReader<ReplyElement> {
    static bool read(od::value& value, ReplyElement& into, std::string& error);
};
} // namespace fastjson

// A text padded for these readers is always padded enough for simdjson. Lowering kJsonReadPadding
// below simdjson's padding fails the build.
static_assert(simdjson::SIMDJSON_PADDING <= kJsonReadPadding);

bool fastjson::JsonReader<LinkData>::read(od::value& value, LinkData& into, std::string& error)
{
    // There are no required keys: uri and time may each be absent or null, and other keys are
    // skipped.
    Members members(error, {});
    return forEachMember(value, error, [&](std::string_view key, od::value& member) {
        if (key == "uri")
            return members.optional(member, "uri", into.uri);
        if (key == "time")
            return members.optional(member, "time", into.time);
        return true;
    });
}

bool fastjson::JsonReader<Stroke>::read(od::value& value, Stroke& into, std::string& error)
{
    // Each required call passes the key's index in kRequired, so the list and the calls must keep
    // the same order when a key is added or moved.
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

bool fastjson::JsonReader<Page>::read(od::value& value, Page& into, std::string& error)
{
    // A page without its strokes array fails as a whole, like one that lacks any of the book keys.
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

bool fastjson::JsonReader<InkServerData>::read(od::value& value, InkServerData& into, std::string& error)
{
    static constexpr const char* kRequired[] = {"page"};
    Members members(error, kRequired);
    return forEachMember(value, error,
                         [&](std::string_view key, od::value& member) {
                             // Keys other than page are skipped, and the record reads only if page
                             // appeared.
                             return key != "page" || members.required(member, 0, into.page);
                         })
        && members.complete();
}

bool fastjson::JsonReader<DataText>::read(od::value& value, DataText& into, std::string& error)
{
    od::json_type type{};
    // Anything but a string, null included, fails the read.
    if (value.type().get(type) || type != od::json_type::string)
        return mismatch(error, "a string");
    std::string_view token = value.raw_json_token();
    // The token runs up to the next one: the closing quote and any blanks after it.
    while (!token.empty() && isJsonBlank(token.back()))
        token.remove_suffix(1);
    // A token that does not begin and end with a quote once trimmed is not taken as a string.
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return mismatch(error, "a string");
    // For example, the token "abcd" followed by a space trims to the quoted text and gives the
    // content abcd, which has no backslash and needs no unescaping.
    const std::string_view content = token.substr(1, token.size() - 2);
    // Without a backslash, the content is the string's value as written, so it is kept as a view
    // and nothing is copied.
    if (content.find('\\') == std::string_view::npos) {
        into.text = content;
        return true;
    }
    // With escapes, the value is unescaped by get_string and copied into unescaped, so DataText
    // holds it itself.
    std::string_view unescaped;
    if (value.get_string().get(unescaped))
        return mismatch(error, "a string");
    into.unescaped.assign(unescaped);
    into.escaped = true;
    return true;
}

// Keys are matched by a walk over kRequired, so i is always the key's own index. data (3) and
// dataSize (7) get their own types. Every other required key is read as a string into text, which
// is overwritten each time and only checks the type.
bool fastjson::JsonReader<ReplyElement>::read(od::value& value, ReplyElement& into, std::string& error)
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

namespace {

bool readReply(fastjson::od::value& value, ReplyFields& into, std::string& error)
{
    using namespace fastjson;
    static constexpr const char* kRequired[] = {"kind",        "totalElements",       "resultElements", "nextDataPointer",
                                                "previousDataPointer", "totalDataSize", "hasMore"};
    Members members(error, kRequired);
    // kind and previousDataPointer share the scratch string, and totalElements and totalDataSize
    // share the scratch number. Only elements, nextDataPointer and hasMore are kept.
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

} // namespace

// The padding is reserved first and then the string is resized to the text's own size, so size()
// is the text length and capacity() is at least size + kJsonReadPadding. For example, a size of
// 100 gives 100 zero bytes with room for at least 164.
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
    if (!fastjson::readDocument(fastjson::padded(text, capacity, copy), error,
                                [&](fastjson::od::value& root) { return readReply(root, fields, error); })) {
        // A reply that does not read gives nothing, with the reader's message when why is asked
        // for.
        if (why)
            *why = std::move(error);
        return std::nullopt;
    }
    StrokePageReply reply;
    reply.nextDataPointer = std::move(fields.nextDataPointer);
    reply.hasMore = fields.hasMore;
    reply.pageTexts.reserve(fields.elements.size());
    for (ReplyElement& element : fields.elements) {
        // The view points into the caller's reply text, its padded copy or the element's unescaped
        // string, all still alive here.
        const std::string_view base64 = element.data.base64();
        std::optional<std::string> page;
        // The decoded length is known before decoding, so each page text is allocated once, at its
        // exact size plus the padding. A size of none leaves the element's page none.
        if (const auto size = platform::decodedBase64Size(base64)) {
            page = paddedJsonText(*size);
            // A strict decode that fails drops the text, so later readers see the element as not
            // Base64.
            if (!platform::decodeBase64StrictInto(base64, reinterpret_cast<std::uint8_t*>(page->data())))
                page.reset();
        }
        reply.pageTexts.push_back(std::move(page));
        // Clearing the element frees its unescaped copy as soon as it has been decoded.
        element = {};
    }
    return reply;
}

// Reads through JsonReader<InkServerData>, so the page's required keys and those of each stroke
// and link are all checked. Any failure gives none, with the reader's message in why.
std::optional<InkServerData> readInkServerPage(std::string_view text, std::size_t capacity, std::string* why)
{
    std::string error;
    InkServerData page;
    simdjson::padded_string copy;
    if (!fastjson::readDocument(fastjson::padded(text, capacity, copy), error,
                                [&](fastjson::od::value& root) { return fastjson::readValue(root, page, error); })) {
        if (why)
            *why = std::move(error);
        return std::nullopt;
    }
    return page;
}

} // namespace quorvel::sync
