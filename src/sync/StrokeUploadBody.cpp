/*
 * Builds one upload group's request body in two passes. First, readPage reads each element's
 * still-unsynchronised strokes, measures its page JSON and collects the data numbers it took. Then
 * makeStrokeUploadBody adds up the exact byte count and writes every page as Base64, between fixed
 * item texts, into one reserved string. An element with no strokes left is only traced; one whose
 * page cannot be written is skipped and reported on the main thread. The cancel flag is checked
 * before each element and again after the first pass, so a cancel yields no body.
 */
#include "sync/StrokeUploadBody.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "store/DBFunctionForQuorvel.h"
#include "platform/Base64Encoding.h"
#include "sync/DefaultAbout.h"
#include "sync/StrokeConversion.h"

#include <string_view>

namespace quorvel::sync {
namespace {

// An upload item's text around its data; the tag and the date are digits and fixed characters, which
// need no escaping.
constexpr std::string_view kItemStart = R"({"mimeType":"application/vnd.tessam.stroke.v2+json","data":")";
constexpr std::string_view kTagKey = R"(","tag":")";
constexpr std::string_view kDateKey = R"(","createDate":")";
constexpr std::string_view kItemEnd = R"("})";

struct WrittenPage {
    const UploadItem* item = nullptr;
    InkServerData data;
    std::string tag;
    std::size_t jsonSize = 0;
};

// The exact bytes the item takes in the body: the fixed texts, the Base64 length of the measured
// page JSON, the tag and the creation date. It needs jsonSize set, so only pages that readPage
// returned are measured.
std::size_t itemSize(const WrittenPage& page)
{
    return kItemStart.size() + platform::base64Length(page.jsonSize) + kTagKey.size() + page.tag.size() + kDateKey.size() +
           page.item->element.createDate.size() + kItemEnd.size();
}

// The element's page with the strokes still waiting; none when it has nothing to send or cannot be written.
std::optional<WrittenPage> readPage(const UploadItem& item, const About& about, const StrokeUploadContext& context,
                                    std::vector<std::int64_t>& dataNumbers)
{
    WrittenPage page;
    page.item = &item;
    page.tag = item.address.tag();
    Page& content = page.data.page;
    content.section = item.address.section;
    content.owner = item.address.owner;
    content.bookCode = item.address.bookCode;
    content.pageNumber = item.address.pageNumber;
    content.bookName = store::getNoteTitle(item.address.section, item.address.owner, item.address.bookCode);
    content.about = about;
    // Data numbers are gathered apart and joined to the body's list only once the page proves
    // writable, so a skipped page adds none and its strokes stay unsynchronised.
    std::vector<std::int64_t> taken;
    store::getUnsynchronizedStrokes(context.account, item.element.dataNumbers).forEach([&](store::ExtensionStrokeData&& stroke) {
        taken.push_back(stroke.dataNumber);
        content.strokes.push_back(makeInkServerStroke(stroke, context.errorSink));
    });
    if (taken.empty()) {
        platform::trace("stroke upload: nothing left to send of page", item.element.pageKey);
        return std::nullopt;
    }
    // jsonSize() gives none when the page cannot be serialised. That is the only case reported; an
    // element with nothing left is merely traced.
    const auto size = page.data.jsonSize();
    if (!size) {
        platform::trace("stroke upload: page", item.element.pageKey, "cannot be written; its strokes wait");
        // Built on a worker queue: the report reaches the run on the main thread, as every report does.
        platform::postToMain([context] {
            context.report(SyncError::dataError, 0, std::string(text(SyncFailDataEnum::strokeUploadFail)));
        });
        return std::nullopt;
    }
    page.jsonSize = *size;
    dataNumbers.insert(dataNumbers.end(), taken.begin(), taken.end());
    return page;
}

} // namespace

std::optional<UploadGroupBody> makeStrokeUploadBody(const UploadGroup& group, const StrokeUploadContext& context,
                                                    const platform::UserDefaults& defaults)
{
    const About about = makeDefaultAbout(defaults);
    UploadGroupBody body;
    std::vector<WrittenPage> pages;
    pages.reserve(group.size());
    // Starts at 2 for the brackets, and each page after the first adds one for its comma. For
    // example, pages of 100, 120 and 80 bytes give 2 + 300 + 2 = 304, so the reserve below makes
    // the buffer in one allocation.
    std::size_t size = 2;  // [ ]
    for (const UploadItem& item : group) {
        if (context.cancelled())
            return std::nullopt;
        if (auto page = readPage(item, about, context, body.dataNumbers)) {
            size += itemSize(*page) + (pages.empty() ? 0 : 1);
            pages.push_back(std::move(*page));
        }
    }
    // Catches a cancel during the last read; body.dataNumbers may already be filled, but the whole
    // body is dropped.
    if (pages.empty() || context.cancelled())
        return std::nullopt;

    auto json = std::make_shared<std::string>();
    json->reserve(size);
    json->push_back('[');
    for (WrittenPage& page : pages) {
        // A size above 1 means a page already follows the opening bracket, so a separator is
        // needed.
        if (json->size() > 1)
            json->push_back(',');
        json->append(kItemStart);
        page.data.appendJsonBase64(*json);
        // Its strokes are in the buffer now: let them go before the next page's.
        page.data = {};
        json->append(kTagKey);
        json->append(page.tag);
        json->append(kDateKey);
        json->append(page.item->element.createDate);
        json->append(kItemEnd);
    }
    json->push_back(']');
    body.json = std::move(json);
    return body;
}

} // namespace quorvel::sync
