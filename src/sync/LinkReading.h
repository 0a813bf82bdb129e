#pragma once

#include "sync/InkServerRecords.h"
#include "sync/core/SyncErrorType.h"
#include "sync/core/WholeNumber.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a stroke's link text becomes the ink store's link type and link data.
namespace quorvel::sync {

// Both empty: the stroke has no link.
struct LinkPair {
    std::string linkType;
    std::string linkDataText;  // LinkData::jsonString()

    bool operator==(const LinkPair&) const = default;
};

// "audio", "youtube" and "url" links; anything else, or a link that does not decode, has none.
LinkPair getLinkTypeAndLinkDataString(std::string_view ombrithJsonStr);

// The uri of the link data text; "" when it has none. A text that does not decode is reported to
// the error sink as a decoding error.
std::string getAudioFileName(std::string_view linkData, const SyncErrorReport& errorSink);
// The decoded link data, or one with neither member (reported as above).
LinkData getLinkDataFromLinkDataString(std::string_view linkDataString, const SyncErrorReport& errorSink);

} // namespace quorvel::sync
