#pragma once

#include "sync/InkServerRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fast, strict reading of the ink store's stroke page replies. The rules are the records' own
// (every required key present, not null and of its type; optional keys absent or null give none; whole
// numbers as the strict JSON reader takes them; other keys ignored), read in one pass without a tree.
namespace quorvel::sync {

// Bytes a text handed to these readers must have readable past its end; a text without them is copied.
inline constexpr std::size_t kJsonReadPadding = 64;

// A JSON text in a string with kJsonReadPadding bytes of capacity to spare.
std::string paddedJsonText(std::size_t size);

// The stroke page reply as the download takes it: read as an InkServerReceivedData, each element's
// "data" Base64-decoded into the page's JSON text (none where it is not strict Base64), padded.
struct StrokePageReply {
    std::string nextDataPointer;
    bool hasMore = false;
    std::vector<std::optional<std::string>> pageTexts;
};

// `capacity`: how many bytes from text.data() may be read. Nothing (and why, when asked) when the reply
// does not read. The reply text is no longer needed once this returns.
std::optional<StrokePageReply> readStrokePageReply(std::string_view text, std::size_t capacity,
                                                   std::string* why = nullptr);

// One element's page record. "about" is not read and stays empty.
std::optional<InkServerData> readInkServerPage(std::string_view text, std::size_t capacity,
                                               std::string* why = nullptr);

} // namespace quorvel::sync
