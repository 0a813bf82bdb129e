#pragma once

#include "bridge/LiveStrokePorts.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"
#include "shell/LeftPanelPorts.h"
#include "store/records/ExtensionStrokeData.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::bridge {

// Turns the live dots of the pens into stored strokes, and a short tap on a stroke linked to a
// recording into playback. Each pen (by MAC address) collects its own stroke, so two pens writing
// at once give two strokes. One handler lives as long as its quick-access panel; every call comes
// on the main thread, one dot at a time, in the order the pens sent them.
class LiveStrokeHandler final : public shell::LiveStrokeInput {
public:
    struct Services {
        const platform::Clock& clock;
        LiveStrokeStore& store;
        std::shared_ptr<AudioPlayerOpener> player;
        // The pen hub's calibration mode, read only for dongle pens.
        std::function<bool()> isCalibrationMode;
    };

    // Takes the signed-in account whose linked strokes a tap can find.
    explicit LiveStrokeHandler(Services services);

    void handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType connectingType,
                           const pen::ZorPenHelper::Controller& controller) override;

    // A tap plays only when all of these hold; the types are those of the comparisons.
    static constexpr float kTapMaxSeconds = 0.5f;
    static constexpr float kTapMinGapSeconds = 0.7f;  // as a float: 0.699999988
    static constexpr double kTapMaxLength = 0.7;

private:
    struct Point {
        double x = 0;
        double y = 0;
    };
    // One pen's stroke; the times and the note stay from one stroke to the next.
    struct PenStroke {
        std::vector<store::ExtensionDotInfoData> dots;
        std::vector<Point> window;  // the path-length window
        double length = 0;
        std::optional<std::string> noteInfo;
        std::optional<std::string> startTime;  // of its latest pen-down
        float gapSincePenUp = 1.0f;           // from any pen's latest pen-up to its latest pen-down
    };

    void penDown(const pen::Dot& dot);
    void penMove(const pen::Dot& dot);
    void penUp(const pen::Dot& dot);
    void calibrationUp(const pen::Dot& dot, const pen::ZorPenHelper::Controller& controller);

    // Adds the segment from the window's first to its last point, then drops the first.
    static double windowStep(PenStroke& stroke, const pen::Dot& dot);
    // What becomes of a tap on this link: played, stored, or dropped.
    enum class TapOutcome { store, played, dropped };
    TapOutcome playTap(const std::string& link);
    void storeStroke(const std::string& mac, const std::string& note, PenStroke& stroke, std::string start,
                     std::string end);
    static void reset(PenStroke& stroke);

    std::string timeText() const;

    Services services_;
    const std::string lastLoginAccount_;
    std::string latestNoteInfo_;  // of any pen's latest pen-down
    std::string lastPenUpTime_;
    std::map<std::string, PenStroke, std::less<>> pens_;
};

} // namespace quorvel::bridge
