// Live pen events fed straight into the dispatcher: stroke state, page changes and reports.
#include "fakes/FakePen.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;
using Kind = ZorPenMessage::Kind;

namespace {

// Fixture for feeding packets straight into one parser that reports to a recording delegate.
// Members are built in declaration order, so the queue exists before the pen that uses it, and the
// pen exists before the parser that is created with it.
class PenCommParserLive : public ::testing::Test {
protected:
    // The delegate is set before the pen is attached, so reports from the very first fed packet
    // are recorded.
    PenCommParserLive()
    {
        parser->setPenDelegate(delegate);
        pen->attach(parser);
    }

    // Calls the parser on the test thread itself, not through the pen's serial queue, so every
    // report is recorded by the time feed returns.
    void feed(const Bytes& packet) { parser->parsePenDataPacket(packet); }

    // "D@105 M@112 U@112" of the dots the delegate received.
    std::string strokes() const
    {
        std::string text;
        for (const Dot& dot : delegate->dots()) {
            if (!text.empty())
                text += ' ';
            // Any type other than Down or Move is written as 'U'.
            text += dot.dotType == DotType::Down ? 'D' : dot.dotType == DotType::Move ? 'M' : 'U';
            text += '@' + std::to_string(dot.time);
        }
        return text;
    }

    // Declared first, so it is destroyed last, after the queue, pen and parser that come after it.
    // No test here pumps it.
    platform::ManualMainQueue mainQueue;
    platform::SerialQueue queue{"data_paser_test"};
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(queue, {});
    // Every fresh parser in these tests is made the same way: Bluetooth link, version string
    // "1.0.0", and the fixture's pen.
    std::shared_ptr<PenCommParser> parser = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
    std::shared_ptr<fakes::RecordingPenDelegate> delegate = std::make_shared<fakes::RecordingPenDelegate>();
};

} // namespace

// Times accumulate from the pen-down base: 1000 + 5 = 1005 for the Down, then + 7 = 1012 for the
// Move. The Up repeats the last time and position.
TEST_F(PenCommParserLive, StrokeGetsAccumulatedTimesPageAndForce)
{
    // With maxPressure 1023, force is raw / 1023, so 512 gives 512/1023 and 1023 gives exactly 1.
    feed(packets::settingsAnswer({.maxPressure = 1023}));
    // Drops the reports the settings answer produced, so only the stroke's reports are checked
    // below.
    delegate->clear();
    feed(packets::penDown(1000));
    feed(packets::pageAddress(3, 27, 610, 1));
    feed(packets::dot(5, 512, 100, 100));
    feed(packets::dot(7, 1023, 101, 101));
    feed(packets::penUp());
    EXPECT_EQ(strokes(), "D@1005 M@1012 U@1012");
    const auto dots = delegate->dots();
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_FLOAT_EQ(dots[0].force, 512.0f / 1023.0f);
    EXPECT_FLOAT_EQ(dots[1].force, 1.0f);
    EXPECT_EQ(dots[0].macAddress, "a1b2c3d4e5f6");
    EXPECT_EQ(dots[0].pageInfo.section, 3);
    EXPECT_EQ(dots[0].pageInfo.owner, 27);
    EXPECT_EQ(dots[0].pageInfo.note, 610);
    EXPECT_EQ(dots[0].pageInfo.page, 1);
    EXPECT_EQ(dots[2].x, 101.0f);
    // Every report carries the pen the parser was created with as its controller.
    for (const auto& report : delegate->reports())
        EXPECT_EQ(report.controller, pen);
}

// Two dots with delta 5 after penDown(0) give D@5 and M@10, closed by U@10. A repeated pen-up, or
// a page change with no stroke open, must not emit another Up.
TEST_F(PenCommParserLive, PenUpsAndPageAddressesWithoutANewDotAddNoStroke)
{
    feed(packets::penDown(0));
    feed(packets::pageAddress(3, 27, 610, 1));
    feed(packets::dot(5, 100, 100, 100));
    feed(packets::dot(5, 100, 101, 100));
    feed(packets::penUp());
    const std::string firstStroke = "D@5 M@10 U@10";
    EXPECT_EQ(strokes(), firstStroke);
    feed(packets::penUp());
    feed(packets::pageAddress(3, 27, 610, 2));
    feed(packets::penUp());
    EXPECT_EQ(strokes(), firstStroke);
}

// Each dot adds 1 to the clock. The page change closes the open stroke with U@2 on page 1 and
// reopens it with D@3 on page 2. The clock keeps running across the change.
TEST_F(PenCommParserLive, PageChangeMidStrokeClosesTheOldPageAndOpensTheNew)
{
    feed(packets::penDown(0));
    feed(packets::pageAddress(3, 27, 610, 1));
    feed(packets::dot(1, 100, 100, 100));
    feed(packets::dot(1, 100, 101, 100));
    feed(packets::pageAddress(3, 27, 610, 2));
    feed(packets::dot(1, 100, 200, 100));
    feed(packets::dot(1, 100, 201, 100));
    feed(packets::penUp());
    EXPECT_EQ(strokes(), "D@1 M@2 U@2 D@3 M@4 U@4");
    const auto dots = delegate->dots();
    // dots[2] is the closing Up on page 1, and dots[3] is the Down that opens page 2.
    EXPECT_EQ(dots[2].pageInfo.page, 1);
    EXPECT_EQ(dots[3].pageInfo.page, 2);
    EXPECT_EQ(dots[5].pageInfo.page, 2);
}

// The page address is sent once, before both strokes, and still places the second stroke. Each
// pen-down resets the base: 100 + 2 + 2 and 200 + 2 + 2.
TEST_F(PenCommParserLive, TwoStrokesGiveTwoRunsAndNoExtraDot)
{
    feed(packets::pageAddress(3, 27, 610, 1));
    for (std::int64_t start : {100, 200}) {
        feed(packets::penDown(start));
        feed(packets::dot(2, 100, 100, 100));
        feed(packets::dot(2, 100, 102, 100));
        feed(packets::penUp());
    }
    EXPECT_EQ(strokes(), "D@102 M@104 U@104 D@202 M@204 U@204");
}

TEST_F(PenCommParserLive, StrokeEventSequencesReachTheDelegateAsCompleteStrokesOfTheirOwnDots)
{
    // One dot packet per x from `from` to `to` inclusive, each with time delta 1, force 100 and y
    // 100.
    const auto dots = [](std::uint16_t from, std::uint16_t to) {
        std::vector<Bytes> out;
        for (std::uint16_t x = from; x <= to; ++x)
            out.push_back(packets::dot(1, 100, x, 100));
        return out;
    };
    // Builds an EVENT_PEN_UPDOWN event whose first payload byte is the up/down flag, zero-padded
    // to 14 bytes.
    const auto upDown = [](std::uint8_t upDownByte) {
        Bytes payload{upDownByte};
        payload.resize(14, 0);
        return packets::event(CMD::EVENT_PEN_UPDOWN, payload);
    };
    const Bytes malformedPenUp = packets::event(CMD::EVENT_NEW_PEN_UP, Bytes(18, 0));
    struct Case {
        const char* name;
        std::vector<std::vector<Bytes>> events;
        std::string strokes; // type letter and x of every dot the delegate received
    };
    // In each expected string, a stroke interrupted by a new pen-down, a malformed pen-up, an
    // unknown up/down byte or a page change is closed by an Up at the last x before the next Down.
    // In the third case, upDown(1) closes the last stroke with U104.
    const std::vector<Case> cases = {
        {"pen-down twice without a pen-up",
         {{packets::penDown(0), packets::pageAddress(3, 27, 610, 1)}, dots(100, 103), {packets::penDown(50)},
          dots(104, 106), {packets::penUp()}},
         "D100 M101 M102 M103 U103 D104 M105 M106 U106"},
        {"a malformed pen-up, then the next pen-down",
         {{packets::penDown(0), packets::pageAddress(3, 27, 610, 1)}, dots(100, 102), {malformedPenUp},
          {packets::penDown(50)}, dots(104, 105), {packets::penUp()}},
         "D100 M101 M102 U102 D104 M105 U105"},
        // An up/down byte the pen link does not know reads as a pen-down.
        {"an unknown up/down byte mid-stroke",
         {{packets::penDown(0), packets::pageAddress(3, 27, 610, 1)}, dots(100, 102), {upDown(7)}, dots(103, 104),
          {upDown(1)}},
         "D100 M101 M102 U102 D103 M104 U104"},
        {"a page change mid-stroke",
         {{packets::penDown(0), packets::pageAddress(3, 27, 610, 1)}, dots(100, 101),
          {packets::pageAddress(3, 27, 610, 2)}, dots(200, 201), {packets::penUp()}},
         "D100 M101 U101 D200 M201 U201"},
    };
    // Each case gets its own parser, so stroke and page state cannot carry over from the case
    // before. The delegate is shared and cleared instead.
    for (const Case& c : cases) {
        // This parser is not attached to the pen, so only the packets fed below reach it.
        auto fresh = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
        fresh->setPenDelegate(delegate);
        delegate->clear();
        for (const auto& group : c.events)
            for (const Bytes& packet : group)
                fresh->parsePenDataPacket(packet);
        std::string text;
        for (const Dot& dot : delegate->dots()) {
            text += text.empty() ? "" : " ";
            text += dot.dotType == DotType::Down ? 'D' : dot.dotType == DotType::Move ? 'M' : 'U';
            // Dots are identified by x here rather than by time.
            text += std::to_string(static_cast<int>(dot.x));
        }
        EXPECT_EQ(text, c.strokes) << c.name;
    }
}

// The clock advances by 1 for every dot, including the one the filter rejects, so the reported
// dots sit at times 3 and 4. The first one reported still comes out as Down.
TEST_F(PenCommParserLive, StrokeWhoseDownFailsTheFilterStillStartsWithDown)
{
    feed(packets::pageAddress(3, 27, 610, 1));
    feed(packets::penDown(0));
    feed(packets::dot(1, 100, 0, 100)); // outside the writable area
    feed(packets::dot(1, 100, 100, 100));
    feed(packets::dot(1, 100, 105, 100));
    feed(packets::dot(1, 100, 110, 100));
    feed(packets::penUp());
    EXPECT_EQ(strokes(), "D@3 M@4 U@4");
}

TEST_F(PenCommParserLive, DotsThatCannotBePlacedAreDropped)
{
    struct Case {
        const char* name;
        std::vector<Bytes> packets;
    };
    // Starts from a well-formed dot, then raises its length byte so that it claims one byte more
    // than the packet holds.
    Bytes longDot = packets::dot(5, 100, 100, 100);
    longDot[1] = 14; // claims one byte more than the packet holds
    const std::vector<Case> cases = {
        {"dot before any page address", {packets::penDown(0), packets::dot(5, 100, 100, 100), packets::penUp()}},
        {"first page address only sets the page", {packets::pageAddress(3, 27, 610, 1)}},
        {"compact dots carry no page or time",
         {packets::pageAddress(3, 27, 610, 1), packets::event(CMD::EVENT_PEN_DOTCODE2, {1, 10, 0, 20, 0, 0, 0}),
          packets::event(CMD::EVENT_PEN_DOTCODE3, {1, 10, 20, 0, 0}), packets::penUp()}},
        {"dot whose length field runs past the packet", {packets::pageAddress(3, 27, 610, 1), longDot, packets::penUp()}},
        {"short dot payload", {packets::pageAddress(3, 27, 610, 1), packets::event(CMD::EVENT_NEW_PEN_DOT, Bytes(12, 1))}},
        {"invalid page address", {packets::event(CMD::EVENT_NEW_PEN_NEWID, Bytes(11, 1)), packets::dot(5, 100, 100, 100)}},
    };
    // Every case must produce no report at all, not even a message.
    for (const Case& c : cases) {
        auto fresh = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
        fresh->setPenDelegate(delegate);
        delegate->clear();
        for (const Bytes& packet : c.packets)
            fresh->parsePenDataPacket(packet);
        EXPECT_TRUE(delegate->reports().empty()) << c.name;
    }
}

// The dot sent before any page address is dropped without adding its delta of 50. The later dot
// therefore lands at 1000 + 5, not 1055. A single placed dot gives just a Down and an Up at the
// same time.
TEST_F(PenCommParserLive, DotBeforeAnyPageAddressLeavesTheClockAlone)
{
    feed(packets::penDown(1000));
    feed(packets::dot(50, 100, 100, 100));
    feed(packets::pageAddress(3, 27, 610, 1));
    feed(packets::dot(5, 100, 100, 100));
    feed(packets::penUp());
    EXPECT_EQ(strokes(), "D@1005 U@1005");
}

// Hover dots go to hoverDots(), not to the stroke. The first one, sent before any page address,
// carries invalid page info with page 0. The second takes the current page, 7.
TEST_F(PenCommParserLive, HoverDotsBypassTheStrokeAndTakeTheCurrentPage)
{
    const Bytes hover = packets::event(CMD::EVENT_HOVER_DOT, {3, 10, 0, 20, 0, 0, 0});
    feed(hover);
    feed(packets::pageAddress(3, 27, 610, 7));
    feed(hover);
    const auto hovers = delegate->hoverDots();
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_FALSE(hovers[0].pageInfo.isValid);
    EXPECT_EQ(hovers[0].pageInfo.page, 0);
    EXPECT_EQ(hovers[1].pageInfo.page, 7);
    EXPECT_EQ(hovers[1].x, 10.0f);
    EXPECT_TRUE(delegate->dots().empty());
}

// Six packets give five messages, because the three-byte packet with no level produces none. Both
// power-offs, the one with the Update reason and the one with an unknown reason, disconnect the
// pen, giving a count of 2.
TEST_F(PenCommParserLive, EventsBecomeMessagesAndPowerOffDisconnects)
{
    feed(packets::event(CMD::EVENT_BATT_ALARM, {12}));
    feed(Bytes{0x61, 0x00, 0x00, 0x14}); // the level is taken whatever the length field says
    feed(Bytes{0x61, 0x00, 0x00});       // no level: nothing
    feed(packets::event(CMD::EVENT_NEW_DOT_ERROR, Bytes(12, 2)));
    feed(packets::event(CMD::EVENT_POWER_OFF, {static_cast<std::uint8_t>(PenPowerOffReason::Update)}));
    feed(Bytes{0x62, 0x09, 0x00, 0x0C}); // length field ignored; unknown reason reads as None
    const auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].kind, Kind::EVENT_LOW_BATTERY);
    EXPECT_EQ(*messages[0].payloadIf<int>(), 12);
    EXPECT_EQ(messages[1].kind, Kind::EVENT_LOW_BATTERY);
    EXPECT_EQ(*messages[1].payloadIf<int>(), 20);
    EXPECT_EQ(messages[2].kind, Kind::EVENT_DOT_ERROR);
    EXPECT_EQ(messages[2].payloadIf<DotError>()->errorCount, 2);
    // A power-off whose reason is Update is reported as firmware-upgrade status 100, not as a
    // power-off message.
    EXPECT_EQ(messages[3].kind, Kind::PEN_FW_UPGRADE_STATUS);
    EXPECT_EQ(*messages[3].payloadIf<float>(), 100.0f);
    EXPECT_EQ(messages[4].kind, Kind::EVENT_POWER_OFF);
    EXPECT_EQ(*messages[4].payloadIf<PenPowerOffReason>(), PenPowerOffReason::None);
    EXPECT_EQ(pen->disconnectCount(), 2u);
}

// A zero max pressure leaves the divisor where it was: at the default 256 at first, and at 1023
// after a non-zero answer. The pen's stored setting still keeps the raw 0.
TEST_F(PenCommParserLive, SettingsAnswerSetsTheForceDivisorButNeverToZero)
{
    feed(packets::settingsAnswer({.maxPressure = 0}));
    EXPECT_EQ(parser->maxForce(), 256.0f);
    feed(packets::settingsAnswer({.maxPressure = 1023}));
    EXPECT_EQ(parser->maxForce(), 1023.0f);
    feed(packets::settingsAnswer({.maxPressure = 0}));
    EXPECT_EQ(parser->maxForce(), 1023.0f);
    ASSERT_TRUE(pen->penSetting().has_value());
    EXPECT_EQ(pen->penSetting()->maxPressure, 0);
}

// This parser has no delegate while the page address, the pen-down and the first dot arrive, and
// it is not attached to the pen. The expected string still shows the first dot as D@5, followed by
// the Move at 5 + 5 = 10 and the Up.
TEST_F(PenCommParserLive, ReportsWithoutADelegateAreDroppedWhileTheStrokeStateAdvances)
{
    auto silent = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
    silent->parsePenDataPacket(packets::pageAddress(3, 27, 610, 1));
    silent->parsePenDataPacket(packets::penDown(0));
    silent->parsePenDataPacket(packets::dot(5, 100, 100, 100));
    silent->setPenDelegate(delegate);
    silent->parsePenDataPacket(packets::dot(5, 100, 101, 100));
    silent->parsePenDataPacket(packets::penUp());
    EXPECT_EQ(strokes(), "D@5 M@10 U@10");
}
