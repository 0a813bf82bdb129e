/*
 * Finds the link text of the linked stroke under a tap on a page. It queries the account's strokes
 * on that note address whose link text is not empty, turns each one's rectangle text into a
 * rectangle with positive sizes, and keeps those that contain the tap together with the tap's
 * distance to their nearest edge. The closest one wins, the lower number breaking ties, and its
 * link is answered only when that distance is at most 0.5. The helpers above it are plain geometry
 * used only by getPlayInfoFromExtensionDB.
 */
#include "store/DBFunctionForQuorvel.h"

#include "platform/Trace.h"
#include "store/db/DefaultDatabase.h"
#include "store/records/RectText.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace quorvel::store {
namespace {

// A negative size covers the same area from the other corner.
Rect normalised(Rect rect)
{
    // Example: x 10 and width -4 become x 6 and width 4, the same span from 6 to 10.
    if (rect.width < 0) {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

bool contains(const Rect& rect, double px, double py)
{
    // Half-open and empty-safe: a zero size contains nothing, and with x 0 and width 10 the point
    // 10 lies outside while 0 lies inside.
    return rect.width > 0 && rect.height > 0 && rect.x <= px && px < rect.x + rect.width && rect.y <= py
        && py < rect.y + rect.height;
}

// The smallest distance from the point to an edge or to an edge moved 0.5 inwards.
double edgeDistance(const Rect& r, double px, double py)
{
    // Example: rectangle {0, 0, 10, 10} and tap (9.2, 5): the right edge is 0.8 away but the inner
    // line at 9.5 only 0.3, so the answer is 0.3; for a tap inside, this keeps every point within
    // 1.0 of an edge at 0.5 or less.
    const double distances[] = {
        std::fabs(r.x - px),       std::fabs(r.x + r.width - px),        std::fabs(r.y - py),
        std::fabs(r.y + r.height - py), std::fabs(r.x + 0.5 - px),       std::fabs(r.x + r.width - 0.5 - px),
        std::fabs(r.y + 0.5 - py), std::fabs(r.y + r.height - 0.5 - py),
    };
    return *std::min_element(std::begin(distances), std::end(distances));
}

// One stroke that contains the tap, with the link moved out of its record.
struct Candidate {
    std::int64_t dataNumber = 0;
    double distance = 0;
    std::string link;
};

} // namespace

std::optional<std::string> getPlayInfoFromExtensionDB(std::string_view account, std::string_view noteInfo, double x,
                                                      double y)
{
    platform::trace("========getPlayInfoFromExtensionDB======");
    platform::traceWith({""}, "* Note: ", noteInfo, ". Account: ", account);
    platform::traceWith({""}, "* Play Point: ", "(", x, ", ", y, ")");

    // Only linked strokes can answer; the literal condition lets their index serve the query.
    std::vector<Candidate> candidates;
    objects<ExtensionStrokeData>(defaultDatabase())
        .filter("account = ? AND noteInfo = ?", account, noteInfo)
        .filter("ombrithJsonStr <> ''")
        .only({"dataNumber", "dotContainerRectStr", "ombrithJsonStr"})
        .forEach([&](ExtensionStrokeData&& stroke) {
            // Normalised first, so a rectangle text with a negative size still contains the points
            // it covers.
            const Rect rect = normalised(rectFromText(stroke.dotContainerRectStr));
            if (platform::traceEnabled())
                platform::trace("STRING TO RECT:", rectText(rect));
            // The distance is worked out only for rectangles that contain the tap, so a tap
            // outside every stroke answers nothing.
            if (contains(rect, x, y))
                candidates.push_back({stroke.dataNumber, edgeDistance(rect, x, y), std::move(stroke.ombrithJsonStr)});
        });
    if (candidates.empty()) {
        platform::trace("indexAndDistanceDict is Empty...");
        return std::nullopt;
    }
    // Among equally close strokes the oldest wins, so the answer does not depend on storage order.
    const auto pick = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        // Example: candidates {7, 0.3} and {4, 0.3} give 4; {7, 0.2} beats {4, 0.3}.
        return a.distance != b.distance ? a.distance < b.distance : a.dataNumber < b.dataNumber;
    });
    if (platform::traceEnabled()) {
        std::ostringstream all;
        for (const auto& candidate : candidates)
            all << "[" << candidate.dataNumber << ": " << candidate.distance << "] ";
        platform::trace("Dictionaries... :", all.str());
        platform::trace("minDict :", pick->dataNumber, pick->distance);
    }
    // A tap 2.0 inside every edge has distance 1.5 and answers nothing, even though its stroke
    // contains it.
    if (pick->distance <= 0.5 && !pick->link.empty()) {
        platform::trace("minvalue is below 0.5 and ombrithJsonStr is not empty");
        return pick->link;
    }
    platform::trace("minvalue is over 0.5");
    return std::nullopt;
}

} // namespace quorvel::store
