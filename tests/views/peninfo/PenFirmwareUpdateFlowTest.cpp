// The stages of a pen firmware update as a table of event sequences.
#include "views/peninfo/PenFirmwareUpdateFlow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace quorvel::views;
using Stage = PenFirmwareUpdateFlow::Stage;
using Result = PenFirmwareResult;

TEST(PenFirmwareUpdateFlow, EachSequenceEndsOnceAndLateEventsChangeNothing)
{
    using Event = std::function<bool(PenFirmwareUpdateFlow&)>;
    // Each Event calls one flow method and returns what that call returned, which the table calls
    // shown. Here half is 50% of the download, whole a good download, broken a failed one, and
    // piece 40% of the pen's own transfer.
    const Event half = [](auto& flow) { return flow.downloadProgress(50); };
    const Event whole = [](auto& flow) { return flow.downloaded(true); };
    const Event broken = [](auto& flow) { return flow.downloaded(false); };
    const Event piece = [](auto& flow) { return flow.progressReceived(40); };
    const Event success = [](auto& flow) { return flow.finished(true); };
    const Event failure = [](auto& flow) { return flow.finished(false); };
    // The code 1 passed here is the value errorCode() must report at the end of the startFailed
    // case. Every other case expects 0.
    const Event errorCode = [](auto& flow) { return flow.startFailed(1); };
    const Event silence = [](auto& flow) { return flow.silent(); };
    const Event cancel = [](auto& flow) { return flow.cancel(); };
    const Event lost = [](auto& flow) { return flow.penLost(); };
    // shown holds one entry per event, in order. stage, result, stopsThePen and percent are read
    // once, after the last event.
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<bool> shown;
        Stage stage;
        std::optional<Result> result;
        bool stopsThePen;
        // percent is the value after the last event. "downloading" ends at the download's 50. "the
        // pen's share starts from nothing" ends at 0, because completing the download (whole)
        // leaves the percent at 0 and only the pen's pieces raise it again.
        float percent;
    } cases[] = {
        {"taken", {whole, piece, success, lost, cancel}, {true, true, true, false, false}, Stage::ended,
         Result::success, false, 100},
        {"refused at the start", {whole, failure, piece}, {true, true, false}, Stage::ended, Result::refused, true, 0},
        {"start answered with an error code", {whole, errorCode, piece, success}, {true, true, false, false},
         Stage::ended, Result::startFailed, true, 0},
        {"silent after a piece", {whole, piece, silence, piece, failure}, {true, true, true, false, false},
         Stage::ended, Result::noAnswer, true, 40},
        {"cancelled mid-way", {whole, piece, cancel, failure, silence}, {true, true, true, false, false},
         Stage::ended, Result::cancelled, true, 40},
        // The cancel flag rides on a piece reply: a pen that had its last piece may finish anyway.
        {"Cancel while the last piece is out, then the pen's success", {whole, piece, cancel, success, cancel, silence},
         {true, true, true, true, false, false}, Stage::ended, Result::success, false, 100},
        {"silent after the last piece, then the pen's success", {whole, piece, silence, success, failure, lost},
         {true, true, true, true, false, false}, Stage::ended, Result::success, false, 100},
        {"cancelled while downloading", {half, cancel, whole, success}, {true, true, false, false}, Stage::ended,
         Result::cancelled, false, 50},
        {"lost mid-way", {whole, piece, lost, success}, {true, true, true, false}, Stage::ended, Result::disconnected,
         true, 40},
        {"lost while downloading", {lost, whole}, {true, false}, Stage::ended, Result::disconnected, false, 0},
        {"download failed", {broken, piece, success}, {true, false, false}, Stage::ended, Result::downloadFailed,
         false, 0},
        // Reports of the pen before its start went out are not this update's, nor is silence then.
        {"early reports", {success, piece, errorCode, silence}, {false, false, false, false}, Stage::downloading,
         std::nullopt, false, 0},
        {"downloading", {half, half}, {true, false}, Stage::downloading, std::nullopt, false, 50},
        {"the pen's share starts from nothing", {half, whole}, {true, true}, Stage::starting, std::nullopt, false, 0},
        {"under way", {whole, piece}, {true, true}, Stage::transferring, std::nullopt, false, 40},
    };
    // Each case starts a new flow, so no stage, result or percent carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenFirmwareUpdateFlow flow;
        std::vector<bool> shown;
        for (const Event& event : c.events)
            shown.push_back(event(flow));
        // The whole vectors are compared, so a late event that still returned true shows up at its
        // own position in the failure message.
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(flow.stage(), c.stage);
        EXPECT_EQ(flow.result(), c.result);
        EXPECT_EQ(flow.stopsThePen(), c.stopsThePen);
        EXPECT_EQ(flow.percent(), c.percent);
        // Cancelling is expected to be possible in every stage except ended, including downloading
        // and starting.
        EXPECT_EQ(flow.canCancel(), c.stage != Stage::ended);
        // Only a start that failed keeps an error code. Each other case, ended or not, reports 0.
        EXPECT_EQ(flow.errorCode(), c.result == Result::startFailed ? 1 : 0);
    }
}
