/*
 * Turns one downloaded ink-store stroke into a store entry, or into a decision to drop it.
 * makeDownloadedStroke takes the dot text out of the stroke and asks linkText for the link's JSON
 * text, keyed by the start time. It then decodes the Base64 dots and fills the entry with the
 * helpers' texts.
 */
#include "sync/DownloadedStroke.h"

#include "bridge/LinkCommands.h"
#include "platform/Base64.h"
#include "platform/Trace.h"
#include "store/DBFunctionForPenData.h"
#include "sync/InkStoreDotEntry.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace quorvel::sync {
namespace {

using bridge::OmbrithJson::AudioCMD;
using bridge::OmbrithJson::PlayCMD;

// The link text, or why the stroke goes without being stored.
struct DownloadedLink {
    // keep with an empty text is also the answer for a stroke with no link, or with a link type
    // other than audio, youtube or url.
    enum class Outcome { keep, drop, dropAndReport } outcome = Outcome::keep;
    std::string text;
};

DownloadedLink linkText(const Stroke& stroke, const std::string& uid, std::string_view videoAddress)
{
    if (!stroke.linkType)
        return {};
    const std::string& type = *stroke.linkType;
    if (type != "audio" && type != "youtube" && type != "url")
        return {};
    if (!stroke.linkData) {
        platform::trace("linkData decoding error: the", type, "link has none");
        return {DownloadedLink::Outcome::dropAndReport, {}};
    }
    const LinkData& link = *stroke.linkData;
    // A url link needs only its uri, while audio and youtube links also need a time.
    if (!link.uri || (type != "url" && !link.time)) {
        platform::trace("the", type, "link lacks its uri or time: the stroke is not stored");
        return {DownloadedLink::Outcome::drop, {}};
    }
    if (type == "audio")
        return {DownloadedLink::Outcome::keep, AudioCMD{"audio", uid, "audio", *link.uri, std::to_string(*link.time)}.jsonString()};
    if (type == "youtube") {
        const std::string url = std::string(videoAddress) + "/watch?v=" + *link.uri;
        // The video position is sent in whole seconds: a time of 90500 ms becomes "90".
        return {DownloadedLink::Outcome::keep,
                PlayCMD{"play", uid, "youtube", *link.uri, url, std::to_string(*link.time / 1000)}.jsonString()};
    }
    return {DownloadedLink::Outcome::keep, PlayCMD{"url", uid, "url", "", *link.uri, ""}.jsonString()};
}

std::string withoutColons(std::string_view mac)
{
    std::string text;
    text.reserve(mac.size());
    // For example, "AA:BB:CC" becomes "AABBCC".
    std::copy_if(mac.begin(), mac.end(), std::back_inserter(text), [](char c) { return c != ':'; });
    return text;
}

} // namespace

std::string millisecondText(double milliseconds)
{
    char buffer[400];
    // Fixed format with no fraction digits, so 1700000000123.6 gives "1700000000124". The buffer
    // is large enough for the longest fixed double text.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, milliseconds, std::chars_format::fixed, 0);
    return std::string(buffer, written.ptr);
}

std::string downloadedNoteInfo(const Page& page)
{
    return std::to_string(page.section) + "_" + std::to_string(page.owner) + "_" + std::to_string(page.bookCode) + "_"
           + std::to_string(page.pageNumber);
}

DownloadedStroke makeDownloadedStroke(Stroke& stroke, const std::string& noteInfo, std::string_view videoAddress)
{
    // Moving the dots out leaves the caller's stroke without dots, whether the stroke is kept or
    // dropped.
    const std::string dotText = std::move(stroke.dots);
    stroke.dots = {};
    std::string start = millisecondText(stroke.startTime);
    DownloadedLink link = linkText(stroke, start, videoAddress);
    // A dropped link returns before any dots are decoded, and only dropAndReport marks the stroke
    // as failed.
    if (link.outcome != DownloadedLink::Outcome::keep)
        return {std::nullopt, link.outcome == DownloadedLink::Outcome::dropAndReport};

    const auto size = platform::decodedBase64Size(dotText);
    // The vector is sized from the decoded length so the strict decoder can write into it. A text
    // whose size cannot be found gets an empty vector and is dropped below.
    std::vector<std::uint8_t> entries(size.value_or(0));
    if (!size || !platform::decodeBase64StrictInto(dotText, entries.data())) {
        platform::trace("the stroke's dots are not Base64: the stroke is not stored");
        return {std::nullopt, true};
    }

    store::StrokeEntry entry;
    entry.mac = withoutColons(stroke.mac);
    entry.noteInfo = noteInfo;
    entry.dots = InkServerDataParser::parseDotInfoData(entries);
    entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
    entry.ombrithJsonStr = std::move(link.text);
    entry.startTimeMilliSec = std::move(start);
    entry.endTimeMilliSec = millisecondText(stroke.updated);
    entry.penTipColor = store::kStrokeColorOpaqueBlack;
    entry.isSynchronized = true;
    return {std::move(entry), false};
}

} // namespace quorvel::sync
