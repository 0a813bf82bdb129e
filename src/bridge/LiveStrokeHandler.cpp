/*
 * Turns live pen dots into stored strokes and link taps. handleRealtimeDot drops the plate's dots
 * and routes each dot by type to penDown, penMove or penUp, or gives an up dot to the HID dongle
 * while calibrating. Per-pen state in pens_, keyed by MAC address, collects dots, path length and
 * times from down to up. At pen-up, a stroke short, quick and late enough after the last pen-up
 * has its end point looked up for a link. An audio link is played on the main thread, another type
 * is stored as a stroke like any non-tap, and a malformed link is dropped.
 */
#include "bridge/LiveStrokeHandler.h"

#include "pen/dongle/HIDDongleController.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "store/DBFunctionForPenData.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace quorvel::bridge {
namespace {

// The page address of the plate, whose dots are not strokes.
constexpr std::int64_t kPlateSection = 3;
constexpr std::int64_t kPlateOwner = 1013;

// Section 3, owner 27, note 570, page 1 gives "3_27_570_1".
std::string noteText(const pen::PageInfo& page)
{
    return std::to_string(page.section) + "_" + std::to_string(page.owner) + "_" + std::to_string(page.note) + "_" +
           std::to_string(page.page);
}

store::ExtensionDotInfoData storedDot(const pen::Dot& dot)
{
    // Aggregate order: time delta, the two tilts, force, position, then twist as float.
    return {dot.nTimeDelta, dot.xtilt, dot.ytilt, dot.force, dot.x, dot.y, static_cast<float>(dot.twist)};
}

} // namespace

LiveStrokeHandler::LiveStrokeHandler(Services services)
    : services_(std::move(services)), lastLoginAccount_(store::lastLoginAccountOrGuest())
{
}

std::string LiveStrokeHandler::timeText() const
{
    const auto since1970 = services_.clock.now().time_since_epoch();
    // Whole milliseconds since the epoch as decimal text; a clock at 1234.6 ms gives "1235".
    return std::to_string(std::llround(std::chrono::duration<double, std::milli>(since1970).count()));
}

void LiveStrokeHandler::handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType connectingType,
                                          const pen::ZorPenHelper::Controller& controller)
{
    // Checked before calibration, so plate dots do nothing even while calibrating.
    if (dot.pageInfo.section == kPlateSection && dot.pageInfo.owner == kPlateOwner)
        return;
    // Calibration applies only to HID connections, and only when the callback is set and returns
    // true.
    const bool calibrating = connectingType == pen::PenConnectingType::HID && services_.isCalibrationMode &&
                             services_.isCalibrationMode();
    switch (dot.dotType) {
    case pen::DotType::Down:
        if (!calibrating)
            penDown(dot);
        break;
    case pen::DotType::Move:
        if (!calibrating)
            penMove(dot);
        break;
    case pen::DotType::Up:
        // While calibrating, down and move dots are ignored and only the up dot reaches the
        // dongle.
        if (calibrating)
            calibrationUp(dot, controller);
        else
            penUp(dot);
        break;
    }
}

double LiveStrokeHandler::windowStep(PenStroke& stroke, const pen::Dot& dot)
{
    // The window holds the previous point. After the push, the distance runs from front to back
    // and the front is erased, leaving one point. Previous (0,0) and dot (3,4) give a step of 5
    // with the window left at (3,4).
    stroke.window.push_back({dot.x, dot.y});
    const Point first = stroke.window.front();
    const Point last = stroke.window.back();
    stroke.window.erase(stroke.window.begin());
    return std::sqrt((last.x - first.x) * (last.x - first.x) + (last.y - first.y) * (last.y - first.y));
}

void LiveStrokeHandler::penDown(const pen::Dot& dot)
{
    // operator[] creates the state of a pen seen for the first time.
    PenStroke& stroke = pens_[dot.macAddress];
    latestNoteInfo_ = noteText(dot.pageInfo);
    stroke.noteInfo = latestNoteInfo_;
    const std::string downTime = timeText();
    stroke.startTime = timeText();
    stroke.window.push_back({dot.x, dot.y});
    // Before any pen-up the gap keeps whatever value the stroke already had.
    if (!lastPenUpTime_.empty())
        stroke.gapSincePenUp = store::timeIntervalBetween(lastPenUpTime_, downTime);
    stroke.dots.push_back(storedDot(dot));
}

void LiveStrokeHandler::penMove(const pen::Dot& dot)
{
    PenStroke& stroke = pens_[dot.macAddress];
    // The path length is the sum of the distances between consecutive dots.
    stroke.length += windowStep(stroke, dot);
    stroke.dots.push_back(storedDot(dot));
}

void LiveStrokeHandler::penUp(const pen::Dot& dot)
{
    PenStroke& stroke = pens_[dot.macAddress];
    // Rounded to three decimals: 12.34567 becomes 12.346.
    stroke.length = std::round((stroke.length + windowStep(stroke, dot)) * 1000) / 1000;
    stroke.dots.push_back(storedDot(dot));
    std::string end = timeText();
    // Without a start time, the start is taken as now, which makes the down-up time close to zero.
    std::string start = stroke.startTime ? *stroke.startTime : timeText();
    const float downUp = store::timeIntervalBetween(start, end);
    // Shared by all pens, so one pen's gap is measured from any pen's last pen-up.
    lastPenUpTime_ = timeText();

    // Falls back to the note of the latest pen-down of any pen.
    const std::string& note = stroke.noteInfo ? *stroke.noteInfo : latestNoteInfo_;
    // Comparisons with a value that is not a number fail, so such a stroke is stored. The database is
    // asked only for a stroke short, still and late enough to be a tap: most pen-ups never wait on it.
    const bool tapShaped = downUp <= kTapMaxSeconds && stroke.gapSincePenUp >= kTapMinGapSeconds &&
                           stroke.length <= kTapMaxLength;
    const auto link = tapShaped ? services_.store.linkAt(lastLoginAccount_, note, dot.x, dot.y) : std::nullopt;
    // Stored when no link is found or the link is not audio; an audio tap or a malformed link
    // stores nothing.
    if (!link || playTap(*link) == TapOutcome::store)
        storeStroke(dot.macAddress, note, stroke, std::move(start), std::move(end));
    // Clears length, window and dots but keeps the start time, note and gap, which the next
    // penDown overwrites or reads.
    reset(stroke);
}

LiveStrokeHandler::TapOutcome LiveStrokeHandler::playTap(const std::string& link)
{
    auto dictionary = linkDictionary(link);
    if (!dictionary) {
        platform::trace("tap on a link that is not a dictionary of texts; dropped");
        return TapOutcome::dropped;
    }
    const auto type = dictionary->find("type");
    if (type == dictionary->end()) {
        platform::trace("tap on a link without a type; dropped");
        return TapOutcome::dropped;
    }
    if (type->second != "audio")
        return TapOutcome::store;
    // The player is copied and the dictionary moved into the main-thread task; a null player shows
    // nothing.
    platform::postToMain([player = services_.player, dictionary = std::move(*dictionary)] {
        if (player)
            player->showAudioPlayer(dictionary);
    });
    return TapOutcome::played;
}

void LiveStrokeHandler::storeStroke(const std::string& mac, const std::string& note, PenStroke& stroke,
                                    std::string start, std::string end)
{
    store::StrokeEntry entry;
    entry.mac = mac;
    entry.noteInfo = note;
    // The rectangle is cropped before the dots are moved into the entry.
    entry.dotContainerRectStr = store::cropDotContainerRect(stroke.dots);
    entry.dots = std::move(stroke.dots);
    entry.startTimeMilliSec = std::move(start);
    entry.endTimeMilliSec = std::move(end);
    entry.penTipColor = store::kStrokeColorOpaqueBlack;
    entry.isSynchronized = false;
    // Whose stroke it is is settled at its pen-up: a sign-out before the queued write must not move it.
    entry.account = store::lastLoginAccountOrGuest();
    services_.store.addStroke(std::move(entry));
}

void LiveStrokeHandler::reset(PenStroke& stroke)
{
    stroke.length = 0;
    stroke.window.clear();
    stroke.dots.clear();
}

// The cast is null for other controllers, so their calibration up dots are dropped.
void LiveStrokeHandler::calibrationUp(const pen::Dot& dot, const pen::ZorPenHelper::Controller& controller)
{
    // The dongle keeps the corners and hands the whole list to its calibration view.
    if (const auto dongle = std::dynamic_pointer_cast<pen::dongle::HIDDongleController>(controller))
        dongle->setCalibrationDot(dot);
}

} // namespace quorvel::bridge
