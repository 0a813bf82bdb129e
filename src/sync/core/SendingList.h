#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The plan of a run's stroke upload: which strokes go in which upload item and request. The plan holds
// stroke numbers, not strokes: each request's body is made from the store when its turn comes.
namespace quorvel::sync {

// One unsynchronised stroke as the plan knows it.
struct IndexedStroke {
    std::int64_t dataNumber = 0;
    double startTime = 0;  // milliseconds since 1970; 0 when the stored text is not a number

    bool operator==(const IndexedStroke&) const = default;
};

// The strokes of one page key, in ascending number.
struct PageStrokes {
    std::string pageKey;
    std::vector<IndexedStroke> strokes;

    bool operator==(const PageStrokes&) const = default;
};

// Pages in the order of their first stroke.
using PageStrokeIndex = std::vector<PageStrokes>;

// Up to 500 consecutive strokes of one page: one upload item.
struct SendingElement {
    std::string pageKey;
    std::vector<std::int64_t> dataNumbers;  // ascending
    std::string createDate;  // creationDateText of the earliest start among them

    bool operator==(const SendingElement&) const = default;
};

// The page address that a page key names.
struct PageAddress {
    std::int64_t section = 0;
    std::int64_t owner = 0;
    std::int64_t bookCode = 0;
    std::int64_t pageNumber = 0;

    std::string tag() const;  // the four in decimal joined by "_": no leading zeros

    bool operator==(const PageAddress&) const = default;
};

// Parts one to four of the key split at "_" (empty parts dropped), each a sign and decimal digits
// within 64 bits, else 0; a missing part is 0, a fifth one on is traced and ignored. None when the
// key has no part at all.
std::optional<PageAddress> pageAddressOfKey(std::string_view pageKey);

// One element of a request, with the page address its body and tag are made from.
struct UploadItem {
    SendingElement element;
    PageAddress address;

    bool operator==(const UploadItem&) const = default;
};

// The items of one request: at most pagePerOnce.
using UploadGroup = std::vector<UploadItem>;

// Each page cut into consecutive runs of at most strokePerOnce strokes, page after page, run after run;
// a page whose key has no part is skipped.
std::vector<SendingElement> makeInkServerSendingData(const PageStrokeIndex& strokesInPage);

// The elements in consecutive groups of `count` (the last one shorter), in order.
std::vector<UploadGroup> splitSendingData(std::vector<SendingElement> elements, std::size_t count);

} // namespace quorvel::sync
