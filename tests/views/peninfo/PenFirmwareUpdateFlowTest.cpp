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
    const Event whole = [](auto& flow) { return flow.downloaded(true); };
    const Event broken = [](auto& flow) { return flow.downloaded(false); };
    const Event piece = [](auto& flow) { return flow.progressReceived(40); };
    const Event success = [](auto& flow) { return flow.finished(true); };
    const Event failure = [](auto& flow) { return flow.finished(false); };
    const Event lost = [](auto& flow) { return flow.penLost(); };
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<bool> shown;
        Stage stage;
        std::optional<Result> result;
    } cases[] = {
        {"taken", {whole, piece, success, lost}, {true, true, true, false}, Stage::ended, Result::success},
        {"refused at the start", {whole, failure, piece}, {true, true, false}, Stage::ended, Result::refused},
        {"lost mid-way", {whole, piece, lost, success}, {true, true, true, false}, Stage::ended, Result::disconnected},
        {"lost while downloading", {lost, whole}, {true, false}, Stage::ended, Result::disconnected},
        {"download failed", {broken, piece, success}, {true, false, false}, Stage::ended, Result::downloadFailed},
        // A report of the pen before its start went out is not this update's.
        {"early report", {success, piece}, {false, false}, Stage::downloading, std::nullopt},
        {"under way", {whole, piece}, {true, true}, Stage::transferring, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenFirmwareUpdateFlow flow;
        EXPECT_TRUE(flow.canCancel());
        std::vector<bool> shown;
        for (const Event& event : c.events)
            shown.push_back(event(flow));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(flow.stage(), c.stage);
        EXPECT_EQ(flow.result(), c.result);
        EXPECT_EQ(flow.canCancel(), c.stage == Stage::downloading);
    }
}
