#include "platform/Trace.h"
#include "platform/Base64Encoding.h"
#include "sync/CompactJsonWriter.h"
#include "sync/InkServerRecords.h"

// A page's JSON text is mostly its strokes' dot texts. It is written without a JSON tree, into
// one string reserved to its exact size (or straight into Base64), so that each dot text is copied
// once: a first pass over the page counts the bytes (and finds what cannot be written), a second pass
// writes them.
namespace quorvel::sync {
namespace {

using namespace json_writing;

template <typename Out>
void writeStroke(JsonWriter<Out>& json, const Stroke& stroke)
{
    json.openObject();
    if (stroke.linkType) {
        json.key("linkType");
        json.string(*stroke.linkType);
    }
    if (stroke.linkData) {
        json.key("linkData");
        json.openObject();
        if (stroke.linkData->uri) {
            json.key("uri");
            json.string(*stroke.linkData->uri);
        }
        if (stroke.linkData->time) {
            json.key("time");
            json.number(*stroke.linkData->time);
        }
        json.closeObject();
    }
    json.key("color");
    json.number(stroke.color);
    if (stroke.thickness) {
        json.key("thickness");
        json.number(*stroke.thickness);  // shortest float form: 0.2
    }
    if (stroke.penTipType) {
        json.key("penTipType");
        json.number(*stroke.penTipType);
    }
    json.key("strokeType");
    json.number(Stroke::strokeType);
    json.key("startTime");
    json.number(stroke.startTime);
    json.key("mac");
    json.string(stroke.mac);
    json.key("dots");
    json.string(stroke.dots);
    json.key("dotCount");
    json.number(stroke.dotCount);
    json.key("updated");
    json.number(stroke.updated);
    json.closeObject();
}

template <typename Out>
void writeInkServerData(JsonWriter<Out>& json, const InkServerData& data)
{
    const Page& page = data.page;
    json.openObject();
    json.key("version");
    json.number(InkServerData::version);
    json.key("page");
    json.openObject();
    json.key("section");
    json.number(page.section);
    json.key("owner");
    json.number(page.owner);
    json.key("bookCode");
    json.number(page.bookCode);
    json.key("bookName");
    json.string(page.bookName);
    json.key("category");
    json.string(Page::category);
    json.key("totalPages");
    json.number(Page::totalPages);
    json.key("pageNumber");
    json.number(page.pageNumber);
    json.key("strokes");
    json.openArray();
    for (const Stroke& stroke : page.strokes) {
        json.element();
        writeStroke(json, stroke);
    }
    json.closeArray();
    json.key("about");
    json.openObject();
    json.key("language");
    json.strings(page.about.language);
    json.key("hint");
    json.strings(page.about.hint);
    json.closeObject();
    json.closeObject();
    json.closeObject();
}

// Measures the page and says why it cannot be written, if it cannot.
std::size_t measure(const InkServerData& data, std::string& error)
{
    ByteCounter counter;
    JsonWriter measuring(counter);
    writeInkServerData(measuring, data);
    error = measuring.error();
    return counter.size;
}

// The JSON text fed to Base64 as it is written.
struct Base64Output {
    static constexpr bool counting = false;
    platform::Base64Appender& base64;
    void push(char c) { base64.push(c); }
    void append(std::string_view text) { base64.append(text); }
};

} // namespace

std::string InkServerData::jsonString() const
{
    const auto size = jsonSize();
    if (!size)
        return {};
    std::string text;
    text.reserve(*size);
    StringAppender appender{text};
    JsonWriter write(appender);
    writeInkServerData(write, *this);
    return text;
}

std::optional<std::size_t> InkServerData::jsonSize() const
{
    std::string error;
    const std::size_t size = measure(*this, error);
    if (!error.empty()) {
        platform::trace("InkServerJsonEncoding Error:", error);
        return std::nullopt;
    }
    return size;
}

void InkServerData::appendJsonBase64(std::string& out) const
{
    platform::Base64Appender base64(out);
    Base64Output output{base64};
    JsonWriter write(output);
    writeInkServerData(write, *this);
    base64.finish();
}

} // namespace quorvel::sync
