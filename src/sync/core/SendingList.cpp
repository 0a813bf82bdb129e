/*
 * Turns the per-page stroke index into upload items. Each page whose key reads as an address is
 * cut into runs of at most sendingLimit(strokePerOnce) strokes, and each run is dated by its
 * earliest stroke start. The runs are then packed count at a time into groups, each item carrying
 * its decoded page address. Page keys are numbers separated by underscores.
 */
#include "sync/core/SendingList.h"

#include "platform/Trace.h"
#include "sync/core/CreationDate.h"
#include "sync/core/SyncEnums.h"
#include "sync/core/WholeNumber.h"

#include <algorithm>
#include <array>

namespace quorvel::sync {

std::string PageAddress::tag() const
{
    return std::to_string(section) + "_" + std::to_string(owner) + "_" + std::to_string(bookCode) + "_" +
           std::to_string(pageNumber);
}

std::optional<PageAddress> pageAddressOfKey(std::string_view pageKey)
{
    std::array<std::int64_t, 4> numbers{};
    std::size_t parts = 0;
    std::size_t start = 0;
    // The <= lets the text after the last underscore be read. Empty parts are skipped, so "_1__2"
    // reads as 1 and 2 and gives the address 1, 2, 0, 0.
    while (start <= pageKey.size()) {
        const std::size_t end = std::min(pageKey.find('_', start), pageKey.size());
        const std::string_view part = pageKey.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        if (parts < numbers.size())
            numbers[parts] = readWholeNumber(part).value_or(0);
        ++parts;
    }
    if (parts == 0)
        return std::nullopt;
    if (parts > numbers.size())
        platform::trace("page key", pageKey, "has more than four parts: the rest is ignored");
    return PageAddress{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::vector<SendingElement> makeInkServerSendingData(const PageStrokeIndex& strokesInPage)
{
    constexpr std::size_t kRun = sendingLimit(InkServerSendingDataSize::strokePerOnce);
    std::vector<SendingElement> elements;
    for (const PageStrokes& page : strokesInPage) {
        // A key with no non-empty part, such as "" or "__", gives no address, and all of its
        // strokes are left out.
        if (!pageAddressOfKey(page.pageKey)) {
            platform::trace("page key without a part is skipped");
            continue;
        }
        // first is always below the page's size, so begin points at a stroke. For example, a limit
        // of 30 with 70 strokes gives runs of 30, 30 and 10.
        for (std::size_t first = 0; first < page.strokes.size(); first += kRun) {
            const auto begin = page.strokes.begin() + static_cast<std::ptrdiff_t>(first);
            const auto end = page.strokes.begin() + static_cast<std::ptrdiff_t>(std::min(first + kRun, page.strokes.size()));
            SendingElement element;
            element.pageKey = page.pageKey;
            element.dataNumbers.reserve(static_cast<std::size_t>(end - begin));
            double earliest = begin->startTime;
            for (auto stroke = begin; stroke != end; ++stroke) {
                element.dataNumbers.push_back(stroke->dataNumber);
                earliest = std::min(earliest, stroke->startTime);
            }
            element.createDate = creationDateText(earliest);
            elements.push_back(std::move(element));
        }
    }
    return elements;
}

std::vector<UploadGroup> splitSendingData(std::vector<SendingElement> elements, std::size_t count)
{
    count = std::max<std::size_t>(count, 1);
    std::vector<UploadGroup> groups;
    for (SendingElement& element : elements) {
        // count is at least 1, so a group is opened whenever the last one is full. For example,
        // five elements with count 2 give groups of 2, 2 and 1.
        if (groups.empty() || groups.back().size() == count)
            groups.emplace_back().reserve(std::min(count, elements.size()));
        // Every key here already passed the check in makeInkServerSendingData when it came from
        // there; a key that fails gets a default address.
        const PageAddress address = pageAddressOfKey(element.pageKey).value_or(PageAddress{});
        groups.back().push_back(UploadItem{std::move(element), address});
    }
    return groups;
}

} // namespace quorvel::sync
