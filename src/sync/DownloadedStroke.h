#pragma once

#include "store/DBFunctionForQuorvel.h"
#include "sync/InkServerRecords.h"

#include <optional>
#include <string>
#include <string_view>

// How a stroke downloaded from the ink store becomes a stroke to store: synchronised, opaque black,
// its dots decoded, its times as whole milliseconds and its link as the program's link text.
namespace quorvel::sync {

// What became of one downloaded stroke.
struct DownloadedStroke {
    std::optional<store::StrokeEntry> entry;  // none: the stroke is dropped
    bool decodingFailed = false;              // dropped for a part that does not decode: reported
};

// `videoAddress` is the video service's web address ("https://" and its host) that video links open.
// The stroke's dot text is consumed.
DownloadedStroke makeDownloadedStroke(Stroke& stroke, const std::string& noteInfo, std::string_view videoAddress);

// The note address text of a page: section, owner, book code and page number joined by "_".
std::string downloadedNoteInfo(const Page& page);

// A time in milliseconds as a whole number of them ("%.f"): the nearest, ties to even, no exponent.
std::string millisecondText(double milliseconds);

} // namespace quorvel::sync
