// The parser behind the scripted fake pen, on a real parsing queue: bytes cut into notifications
// as a Bluetooth link delivers them, requests answered from the pen's table.
#include "fakes/FakePen.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenRequests.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;
using Kind = ZorPenMessage::Kind;

namespace {

// Fixture in which packets travel from the fake pen through its serial queue into the parser. The
// clock is fixed and a notification center is owned here, so requests and notifications can be
// checked.
class PenCommParserOnQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        parser->setPenDelegate(delegate);
        pen->attach(parser);
    }

    // Posts a task to the serial queue and waits for it, returning the id of the thread that runs
    // queue work. The reference capture of id stays valid because waitUntilIdle returns only after
    // the task has run.
    std::thread::id parsingThread()
    {
        std::thread::id id;
        queue.post([&id] { id = std::this_thread::get_id(); });
        queue.waitUntilIdle();
        return id;
    }

    platform::ManualMainQueue mainQueue;
    // A fixed clock at 1718000000123 ms. requestSetPenTime encodes this value, as received[1]
    // checks.
    platform::ManualScheduler clock{platform::Timestamp{std::chrono::milliseconds(1718000000123)}};
    platform::SerialQueue queue{"data_paser_test"};
    // The pen delivers each packet in notifications of at most 20 bytes.
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(queue, {.notificationSize = 20});
    platform::NotificationCenter notifications;
    // The version "1.2.3" is what the version-info request carries. The notification center is
    // where penSettingRequestFinished is posted.
    std::shared_ptr<PenCommParser> parser =
        PenCommParser::create(PenConnectingType::BT, pen, "1.2.3", clock, &notifications);
    std::shared_ptr<fakes::RecordingPenDelegate> delegate = std::make_shared<fakes::RecordingPenDelegate>();
};

} // namespace

// sendUnsolicited hands the packets to the queue, so the test waits for it to go idle before
// reading reports.
TEST_F(PenCommParserOnQueue, ScriptedStrokeCutIntoNotificationsReachesTheDelegateOnTheParsingThread)
{
    const std::int64_t T = 1718000000000;
    pen->sendUnsolicited({packets::settingsAnswer({.maxPressure = 1023}), packets::penDown(T),
                          packets::pageAddress(3, 27, 610, 1), packets::dot(5, 300, 100, 100),
                          packets::dot(7, 600, 101, 101), packets::penUp(T + 20)});
    queue.waitUntilIdle();
    const std::thread::id parsing = parsingThread();

    const auto dots = delegate->dots();
    ASSERT_EQ(dots.size(), 3u);
    const DotType types[] = {DotType::Down, DotType::Move, DotType::Up};
    // The Up takes the last dot's time, T + 12, not the T + 20 carried by the pen-up packet.
    const std::int64_t times[] = {T + 5, T + 12, T + 12};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dots[i].dotType, types[i]);
        EXPECT_EQ(dots[i].time, times[i]);
        const PageInfo& page = dots[i].pageInfo;
        EXPECT_EQ(std::to_string(page.section) + "_" + std::to_string(page.owner) + "_" + std::to_string(page.note) +
                      "_" + std::to_string(page.page),
                  "3_27_610_1");
        EXPECT_EQ(dots[i].macAddress, pen->macAddress());
    }
    EXPECT_FLOAT_EQ(dots[0].force, 300.0f / 1023.0f);
    EXPECT_FLOAT_EQ(dots[1].force, 600.0f / 1023.0f);
    // Every report must be made on the queue's thread, not on the test thread.
    for (const auto& report : delegate->reports()) {
        EXPECT_EQ(report.thread, parsing);
        EXPECT_EQ(report.connectingType, PenConnectingType::BT);
    }
}

// Each size gets its own pen, parser and recorder on the shared queue. Down to one byte per
// notification, reassembly must give the same three dots.
TEST_F(PenCommParserOnQueue, FrameSplitAtAnyNotificationSizeGivesTheSameStroke)
{
    for (std::size_t size : {1u, 2u, 3u, 7u, 20u, 182u}) {
        auto smallPen = fakes::FakePen::create(queue, {.notificationSize = size});
        auto smallParser = PenCommParser::create(PenConnectingType::BT, smallPen, "1.2.3");
        auto recorder = std::make_shared<fakes::RecordingPenDelegate>();
        smallParser->setPenDelegate(recorder);
        smallPen->attach(smallParser);
        smallPen->sendUnsolicited({packets::pageAddress(3, 27, 610, 1), packets::penDown(0),
                                   packets::dot(1, 0xC0, 0xC1, 0xC0), packets::dot(1, 0x7D, 0xC1, 0xC1),
                                   packets::penUp()});
        queue.waitUntilIdle();
        const auto dots = recorder->dots();
        ASSERT_EQ(dots.size(), 3u) << size;
        EXPECT_EQ(dots[0].x, 0xC1) << size;
        EXPECT_EQ(dots[0].y, 0xC0) << size;
        // No settings answer is sent, so force is divided by the default 256.
        EXPECT_EQ(dots[0].force, 0xC0 / 256.0f) << size;
        EXPECT_EQ(dots[1].y, 0xC1) << size;
        EXPECT_EQ(dots[1].force, 0x7D / 256.0f) << size;
    }
}

TEST_F(PenCommParserOnQueue, RequestsReachThePenByteForByte)
{
    parser->requestVersionInfo(pen->macAddress());
    parser->requestSetPenTime();
    parser->requestSetPenHover(OnOff::On);
    parser->requestComparePasswordSDK2("1234");
    parser->requestSetPassword("5678");
    parser->requestOfflineDataAck(5, ErrorCode::Success, requests::OfflineAckTransOP::Continue);
    // The pen records requests in the order they were made, one entry each.
    const auto received = pen->receivedRequests();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0], requests::versionInfo("1.2.3"));
    EXPECT_EQ(received[1], requests::setPenTime(1718000000123));
    // The hover request is checked against literal bytes rather than a request builder.
    EXPECT_EQ(received[2], (Bytes{0x05, 0x02, 0x00, 0x06, 0x01}));
    EXPECT_EQ(received[3], requests::comparePassword("1234"));
    // Nothing was accepted yet: the current password is still the factory one.
    EXPECT_EQ(received[4], requests::changePassword(1, "9471", "5678"));
    EXPECT_EQ(received[5], (Bytes{0xA4, 0x00, 0x03, 0x00, 0x05, 0x00, 0x01}));
}

// The pen answers every PEN_STATE request with the same settings answer. Across the two requests,
// the delegate gets PEN_AUTHORIZED once, then PEN_SETTING_INFO.
TEST_F(PenCommParserOnQueue, SettingsAnswerAuthorisesOnceAndNotifiesOnlyFromTheMainQueue)
{
    std::atomic<int> finished{0};
    platform::ScopedObserver observer(notifications, "penSettingRequestFinished",
                                      [&](const platform::Notification&) { ++finished; });
    pen->onRequest(CMD::PEN_STATE, {packets::settingsAnswer({.battery = 0xE4})});
    parser->requestPenSettingInfo();
    queue.waitUntilIdle();
    // The finished notification goes through the main queue, so it has not fired after the parsing
    // queue drains. One pump runs exactly one queued task and fires it.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(mainQueue.pump(), 1);
    EXPECT_EQ(finished, 1);
    parser->requestPenSettingInfo();
    queue.waitUntilIdle();
    mainQueue.pump();
    EXPECT_EQ(finished, 2);

    const auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, Kind::PEN_AUTHORIZED);
    EXPECT_EQ(messages[1].kind, Kind::PEN_SETTING_INFO);
    EXPECT_EQ(messages[1].payloadIf<PenSettingStruct>()->battLevel, 100);
    EXPECT_EQ(pen->penSetting()->charging, OnOff::On);
}

// A locked answer yields the setting info followed by a password request carrying the retry count.
// The reset count reads the same 3. Nothing is posted to the main queue.
TEST_F(PenCommParserOnQueue, LockedPenAsksForThePasswordWithItsRetryCount)
{
    pen->sendUnsolicited({packets::settingsAnswer({.locked = true, .retryCount = 3})});
    queue.waitUntilIdle();
    const auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, Kind::PEN_SETTING_INFO);
    EXPECT_EQ(messages[1].kind, Kind::PEN_PASSWORD_REQUEST);
    const auto* password = messages[1].payloadIf<PenPasswordStruct>();
    EXPECT_EQ(password->status, PasswordStatus::NeedPassword);
    EXPECT_EQ(password->retryCount, 3);
    EXPECT_EQ(password->resetCount, 3);
    EXPECT_TRUE(mainQueue.empty());
}

// Requests and settings from other threads while the pen streams dots: the threading build checks
// that nothing the two sides share is raced.
TEST_F(PenCommParserOnQueue, RequestsFromOtherThreadsWhileDotsStream)
{
    // Each PEN_STATE request the caller thread makes is answered, so the answers' parsing overlaps
    // with the stream of strokes.
    pen->onRequest(CMD::PEN_STATE, {packets::settingsAnswer({})});
    std::atomic<bool> stop{false};
    // At least one round, however late a busy machine starts the thread.
    std::thread caller([&] {
        do {
            parser->requestPenSettingInfo();
            parser->requestComparePasswordSDK2("1234");
            // The flag set here must still read true once the caller has stopped.
            parser->setCancelOfflineSync(true);
            (void)parser->finalpinNumber();
            (void)parser->protocolVersion();
            (void)parser->penVersionInfo();
            (void)pen->penSetting();
            std::this_thread::yield();
        } while (!stop);
    });
    // Fifty strokes of two dots each, giving a Down, a Move and an Up per stroke: 150 dots in all.
    for (int stroke = 0; stroke < 50; ++stroke)
        pen->sendUnsolicited({packets::pageAddress(3, 27, 610, 1), packets::penDown(stroke * 1000),
                              packets::dot(1, 100, 100, 100), packets::dot(1, 100, 101, 100), packets::penUp()});
    // The first wait drains the strokes. The caller is then stopped and joined, and the second
    // wait drains whatever requests its last round queued.
    queue.waitUntilIdle();
    stop = true;
    caller.join();
    queue.waitUntilIdle();
    EXPECT_EQ(delegate->dots().size(), 150u);
    EXPECT_TRUE(parser->cancelOfflineSync());
}
