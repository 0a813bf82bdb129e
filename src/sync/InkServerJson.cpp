/*
 * Reads and writes the ink store's records as JSON through the json library's tree. Each readJson
 * chains a JsonObjectReader over the record's fields, required or optional, and ok() reports
 * whether every step held. Each to_json writes the record back, adding the constant fields the
 * records declare and skipping empty optional fields. decodeInkServerData decodes a whole page and
 * then replaces its about with one built from the settings.
 */
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "sync/DefaultAbout.h"
#include "sync/InkServerRecords.h"

#include <charconv>

namespace quorvel::sync {
namespace {

// A float written as the shortest text that reads back as it ("0.2", not 0.20000000298…).
double shortestForm(float value)
{
    char buffer[32];
    // to_chars without a precision writes the shortest text that reads back as the same float.
    // Reading that text as a double keeps those short digits.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double wide = value;
    // If reading fails, wide keeps the widened value it was given above.
    std::from_chars(buffer, written.ptr, wide);
    return wide;
}

} // namespace

bool readJson(const json& value, LinkData& into, std::string& error)
{
    return JsonObjectReader(value, error).optional("uri", into.uri).optional("time", into.time).ok();
}

bool readJson(const json& value, Stroke& into, std::string& error)
{
    // strokeType is not read; its value is always the constant Stroke::strokeType.
    return JsonObjectReader(value, error)
        .optional("linkType", into.linkType)
        .optional("linkData", into.linkData)
        .required("color", into.color)
        .optional("thickness", into.thickness)
        .optional("penTipType", into.penTipType)
        .required("startTime", into.startTime)
        .required("mac", into.mac)
        .required("dots", into.dots)
        .required("dotCount", into.dotCount)
        .required("updated", into.updated)
        .ok();
}

bool readJson(const json& value, Page& into, std::string& error)
{
    // category and totalPages are not read either, since they are constants of Page.
    if (!JsonObjectReader(value, error)
             .required("section", into.section)
             .required("owner", into.owner)
             .required("bookCode", into.bookCode)
             .required("bookName", into.bookName)
             .required("pageNumber", into.pageNumber)
             .required("strokes", into.strokes)
             .ok())
        return false;
    // "about" is not read: decodeInkServerData gives the settings' default one.
    return true;
}

std::optional<InkServerData> decodeInkServerData(std::string_view text, const platform::UserDefaults& defaults,
                                                 std::string* why)
{
    // about is built only after a successful decode, so a failed decode never reads the settings.
    auto data = decodeJson<InkServerData>(text, why);
    if (data)
        data->page.about = makeDefaultAbout(defaults);
    return data;
}

bool readJson(const json& value, InkServerData& into, std::string& error)
{
    // Only page is read; version is the constant 2 and is not checked.
    return JsonObjectReader(value, error).required("page", into.page).ok();
}

bool readJson(const json& value, ResultElements& into, std::string& error)
{
    return JsonObjectReader(value, error)
        .required("userDataId", into.userDataId)
        .required("uploadHandle", into.uploadHandle)
        .required("mimeType", into.mimeType)
        .required("data", into.data)
        .required("tag", into.tag)
        .required("createDate", into.createDate)
        .required("uploadDate", into.uploadDate)
        .required("dataSize", into.dataSize)
        .ok();
}

bool readJson(const json& value, InkServerReceivedData& into, std::string& error)
{
    // Every field of the reply is required, so a reply that lacks previousDataPointer, for
    // example, fails as a whole.
    return JsonObjectReader(value, error)
        .required("kind", into.kind)
        .required("totalElements", into.totalElements)
        .required("resultElements", into.resultElements)
        .required("nextDataPointer", into.nextDataPointer)
        .required("previousDataPointer", into.previousDataPointer)
        .required("totalDataSize", into.totalDataSize)
        .required("hasMore", into.hasMore)
        .ok();
}

void to_json(json& out, const LinkData& link)
{
    // An object is made even when there are no fields, so a link with neither uri nor time writes
    // {} rather than null.
    out = json::object();
    if (link.uri)
        out["uri"] = *link.uri;
    if (link.time)
        out["time"] = *link.time;
}

void to_json(json& out, const About& about)
{
    // language and hint are always written, as arrays, even when they are empty.
    out = json{{"language", about.language}, {"hint", about.hint}};
}

void to_json(json& out, const Stroke& stroke)
{
    out = json::object();
    if (stroke.linkType)
        out["linkType"] = *stroke.linkType;
    if (stroke.linkData)
        out["linkData"] = *stroke.linkData;
    out["color"] = stroke.color;
    // Sent through shortestForm, a thickness of 0.2f is written as 0.2.
    if (stroke.thickness)
        out["thickness"] = shortestForm(*stroke.thickness);
    if (stroke.penTipType)
        out["penTipType"] = *stroke.penTipType;
    // strokeType is always written, taken from the constant.
    out["strokeType"] = Stroke::strokeType;
    out["startTime"] = stroke.startTime;
    out["mac"] = stroke.mac;
    out["dots"] = stroke.dots;
    out["dotCount"] = stroke.dotCount;
    out["updated"] = stroke.updated;
}

void to_json(json& out, const Page& page)
{
    // category is converted to std::string because it is a string_view constant.
    out = json{{"section", page.section},       {"owner", page.owner},
               {"bookCode", page.bookCode},     {"bookName", page.bookName},
               {"category", std::string(Page::category)},   {"totalPages", Page::totalPages},
               {"pageNumber", page.pageNumber}, {"strokes", page.strokes},
               {"about", page.about}};
}

void to_json(json& out, const InkServerData& data)
{
    // version comes from the constant, so a decoded page always re-encodes as version 2.
    out = json{{"version", InkServerData::version}, {"page", data.page}};
}

void to_json(json& out, const ResultElements& element)
{
    out = json{{"userDataId", element.userDataId}, {"uploadHandle", element.uploadHandle},
               {"mimeType", element.mimeType},     {"data", element.data},
               {"tag", element.tag},               {"createDate", element.createDate},
               {"uploadDate", element.uploadDate}, {"dataSize", element.dataSize}};
}

void to_json(json& out, const InkServerReceivedData& reply)
{
    out = json{{"kind", reply.kind},
               {"totalElements", reply.totalElements},
               {"resultElements", reply.resultElements},
               {"nextDataPointer", reply.nextDataPointer},
               {"previousDataPointer", reply.previousDataPointer},
               {"totalDataSize", reply.totalDataSize},
               {"hasMore", reply.hasMore}};
}

std::string LinkData::jsonString() const
{
    try {
        // A compact dump with strict error handling throws on text that is not valid UTF-8, and
        // the catch turns that into an empty string with a trace.
        return json(*this).dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& error) {
        platform::trace("audioData Error:", error.what());
        return {};
    }
}

} // namespace quorvel::sync
