/*
 * Turns a stroke's link text into a link type and LinkData JSON, and reads that JSON back. The
 * pair is built by parsing the link dictionary, taking its "type" and decoding the type's command
 * into LinkData. Both readers decode through decodeLinkData, which traces a failure and reports it
 * to the error sink when one is set.
 */
#include "sync/LinkReading.h"

#include "bridge/LinkCommands.h"
#include "platform/Trace.h"

#include <limits>

namespace quorvel::sync {
namespace {

using bridge::OmbrithJson::AudioCMD;
using bridge::OmbrithJson::PlayCMD;

// Seconds to milliseconds; a time that does not fit counts as the start.
std::int64_t secondsToMilliseconds(std::optional<std::int64_t> seconds)
{
    // Dividing max by 1000 means a value within ±kLimit can be multiplied by 1000 without
    // overflow. For example, 90 s becomes 90000 ms, and a missing time becomes 0.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (!seconds || *seconds > kLimit || *seconds < -kLimit)
        return 0;
    return *seconds * 1000;
}

std::optional<LinkData> linkDataOf(std::string_view type, const bridge::LinkDictionary& link)
{
    if (type == "audio") {
        const auto audio = AudioCMD::decode(link);
        if (!audio)
            return std::nullopt;
        // The audio play time is already in milliseconds; when it is not a whole number it becomes
        // 0.
        return LinkData{audio->fileName, readWholeNumber(audio->playTimeMs).value_or(0)};
    }
    if (type == "youtube") {
        const auto video = PlayCMD::decode(link);
        if (!video)
            return std::nullopt;
        // The YouTube time is in seconds and is converted here.
        return LinkData{video->id, secondsToMilliseconds(readWholeNumber(video->time))};
    }
    if (type == "url") {
        // URL links decode with the same command as YouTube links but keep only the address, with
        // no time.
        const auto address = PlayCMD::decode(link);
        if (!address)
            return std::nullopt;
        return LinkData{address->url, std::nullopt};
    }
    // Any other type gives no link data, so the stroke ends up with no link.
    platform::trace("Undefined type... return");
    return std::nullopt;
}

std::optional<LinkData> decodeLinkData(std::string_view text, const SyncErrorReport& errorSink)
{
    std::string why;
    auto link = decodeJson<LinkData>(text, &why);
    if (!link) {
        platform::trace("LinkData decoding error:", why);
        // The sink may be empty, and then the failure is only traced. When it is set, the report
        // carries code 0 and an empty text.
        if (errorSink)
            errorSink(SyncErrorType{SyncError::decodingError, 0, ""});
    }
    return link;
}

} // namespace

LinkPair getLinkTypeAndLinkDataString(std::string_view ombrithJsonStr)
{
    const auto link = bridge::linkDictionary(ombrithJsonStr);
    if (!link)
        return {};
    const auto type = link->find("type");
    // A link without "type" counts the same as no link.
    if (type == link->end())
        return {};
    const auto data = linkDataOf(type->second, *link);
    if (!data)
        return {};
    return {type->second, data->jsonString()};
}

std::string getAudioFileName(std::string_view linkData, const SyncErrorReport& errorSink)
{
    const auto link = decodeLinkData(linkData, errorSink);
    if (!link)
        return {};
    // A missing uri is traced but not reported to the sink, because the text did decode.
    if (!link->uri) {
        platform::trace("getAudioFileName(linkData:) fileName is nil... return");
        return {};
    }
    return *link->uri;
}

LinkData getLinkDataFromLinkDataString(std::string_view linkDataString, const SyncErrorReport& errorSink)
{
    platform::trace("getLinkDataFromLinkDataString(linkDataString:)");
    platform::trace("linkdataString:", linkDataString);
    // A text that fails to decode gives a default LinkData.
    return decodeLinkData(linkDataString, errorSink).value_or(LinkData{});
}

} // namespace quorvel::sync
