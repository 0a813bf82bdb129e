/*
 * Drives the dongle controller end to end against a fake dongle on a pseudo-terminal. The
 * controller opens the line, writes a framed connect request and reads replies on its own receive
 * loop, while the test waits for the effects with waitUntil. Timed state polls run on a manual
 * scheduler that fires only when the test advances it. Posted notifications reach the recording
 * observers only when the manual main queue is pumped. The fixture waits for every controller it
 * made to be destroyed before its members go, because the loop may be the last owner of a
 * controller.
 */
#include "pen/dongle/HIDDongleController.h"

#include "fakes/TraceCapture.h"
#include "fakes/WaitUntil.h"
#include "fakes/FakeDongle.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/wire/PenFrame.h"
#include "pen/parser/PenRequests.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::pen::dongle {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using fakes::waitUntil;

// A valid info reply with device type 0x1234. Once the controller reads it, it asks for the pen's
// connecting state with kStateRequest.
const Bytes kDongleInfoReply = {0x81, 0x00, 0x0E, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x34, 0x12, 0x56, 0x78, 0x9A, 0x00};
const Bytes kStateRequest = {0x03, 0x00, 0x00};

// A successful state reply carrying one state byte.
Bytes stateReply(HID_PenConnectingStateEnum state)
{
    return {0x83, 0x00, 0x01, 0x00, static_cast<std::uint8_t>(state)};
}

class DongleControllerTest : public ::testing::Test {
protected:
    DongleControllerTest()
    {
        // Records the two animation notifications by name. The scoped observers stay in observers,
        // so they remain registered for the whole fixture.
        for (const char* name : {"startPenConnectingAnimation", "stopPenConnectingAnimation"})
            observers.emplace_back(notifications, name,
                                   [this](const platform::Notification& n) { posted.push_back(n.name); });
    }

    // The receive loop may hold a controller for the rest of a callback after the test let go of
    // it, and then ends it on its own thread: the scheduler and the fake dongle must outlive that.
    ~DongleControllerTest() override
    {
        // Each weak pointer must expire within waitUntil's wait. A failure here means a controller
        // outlived its test.
        for (const auto& controller : made)
            EXPECT_TRUE(waitUntil([&] { return controller.expired(); }));
    }

    std::shared_ptr<HIDDongleController> makeController(std::optional<std::string> path)
    {
        // The path lookup ignores the device and returns the given path, so nullopt stands for a
        // dongle whose callout path cannot be found.
        auto controller = HIDDongleController::make(HIDDongleDevice{}, "2.0.11", scheduler,
                                                    [path](const HIDDongleDevice&) { return path; }, nullptr,
                                                    &notifications);
        // Held weakly so the destructor can wait for the controller without keeping it alive.
        made.push_back(controller);
        return controller;
    }

    // Opens the controller on the fake dongle and answers the connect request.
    std::shared_ptr<HIDDongleController> connected()
    {
        auto controller = makeController(dongle.path());
        controller->connectDongle();
        // The first packet is the connect request, whose bytes have their own test.
        EXPECT_TRUE(dongle.nextPacket());
        dongle.send(kDongleInfoReply);
        EXPECT_EQ(dongle.nextPacket(), kStateRequest);
        return controller;
    }

    // Pumps the main queue and hands over the notification names posted so far.
    std::vector<std::string> takePosted()
    {
        mainQueue.pump();
        // Empties posted, so each call returns only the names posted since the previous call.
        return std::exchange(posted, {});
    }

    fakes::TraceCapture traces;
    platform::ManualMainQueue mainQueue;
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    fakes::FakeDongle dongle;
    std::vector<platform::ScopedObserver> observers;
    std::vector<std::string> posted;
    std::vector<std::weak_ptr<HIDDongleController>> made;
};

TEST_F(DongleControllerTest, OpeningWritesExactlyTheFramedConnectRequestOnARawLine)
{
    auto controller = makeController(dongle.path());
    controller->connectDongle();
    // drain returns the raw bytes on the line, so this checks the frame encoding as well as the
    // request inside it.
    EXPECT_EQ(dongle.drain(), encodePenFrame(makeHIDConnectInfo("2.0.11")));
    EXPECT_TRUE(traces.contains("==================== SerialPort Opened ! ===================="));

    termios line{};
    ASSERT_EQ(tcgetattr(dongle.masterDescriptor(), &line), 0); // a pty pair shares one setting
    EXPECT_EQ(cfgetispeed(&line), B115200);
    EXPECT_EQ(cfgetospeed(&line), B115200);
    // 8 data bits, no parity, one stop bit and no hardware flow control, with the receiver on and
    // modem control lines ignored.
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL), CS8 | CREAD | CLOCAL);
    // No software flow control and no CR/NL translation, so frame bytes arrive unchanged.
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR), 0u);
    // Non-canonical input with no echo and no signal characters, so every byte is delivered as
    // received.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // A read returns once at least one byte is there. VTIME 2 sets an inter-byte timer of 0.2 s.
    EXPECT_EQ(line.c_cc[VMIN], 1);
    EXPECT_EQ(line.c_cc[VTIME], 2);
    EXPECT_EQ(line.c_cc[VINTR], 0);
}

TEST_F(DongleControllerTest, InfoReplyIsStoredAndFollowedByAStateRequest)
{
    auto controller = connected();
    const auto info = controller->hidDongleInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isValid);
    EXPECT_EQ(info->dongleDeviceType, 0x1234);
}

TEST_F(DongleControllerTest, StateRepliesStartThePollPostTheAnimationsAndStopThePoll)
{
    auto controller = connected();

    // NotConencted schedules the poll and posts the stop animation.
    dongle.send(stateReply(HID_PenConnectingStateEnum::NotConencted));
    ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !mainQueue.empty(); }));
    EXPECT_THAT(takePosted(), ElementsAre("stopPenConnectingAnimation"));

    dongle.send(stateReply(HID_PenConnectingStateEnum::TryingConnect));
    ASSERT_TRUE(waitUntil([&] { return !mainQueue.empty(); }));
    EXPECT_THAT(takePosted(), ElementsAre("startPenConnectingAnimation"));
    EXPECT_EQ(scheduler.pendingCount(), 1u); // the running poll is kept, not scheduled twice

    // Each three-second advance writes one state request and schedules the next, so exactly one
    // task stays pending.
    scheduler.advance(3s);
    EXPECT_EQ(dongle.nextPacket(), kStateRequest);
    scheduler.advance(3s);
    EXPECT_EQ(dongle.nextPacket(), kStateRequest);
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // Connected cancels the poll and posts no animation.
    dongle.send(stateReply(HID_PenConnectingStateEnum::Connected));
    ASSERT_TRUE(waitUntil([&] { return controller->hid_PenConnectingState() == HID_PenConnectingStateEnum::Connected; }));
    ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 0; }));
    EXPECT_TRUE(takePosted().empty());
}

TEST_F(DongleControllerTest, MacEventBeforeTheInfoReplyIsRefusedButStopsThePoll)
{
    auto controller = makeController(dongle.path());
    controller->connectDongle();
    ASSERT_TRUE(dongle.nextPacket());
    // Sets the state directly so that a poll is running before any reply has been read.
    controller->setPenConnectingState(HID_PenConnectingStateEnum::NotConencted);
    ASSERT_EQ(scheduler.pendingCount(), 1u);

    // No info reply has arrived, so the dongle is not yet valid. The MAC is refused and no version
    // request goes out, yet the poll is still cancelled.
    dongle.send(Bytes{0xB3, 0x00, 0x06, 0x00, 0x9C, 0x7B, 0xD2, 0x01, 0x02, 0x03});
    ASSERT_TRUE(waitUntil([&] { return traces.contains("HID is invalid... return"); }));
    EXPECT_EQ(controller->macAddress(), "");
    EXPECT_EQ(dongle.drain(), Bytes{});
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(DongleControllerTest, MacEventAfterTheInfoReplyAsksThePenForItsVersionAndADisconnectEventClearsTheMac)
{
    auto controller = connected();
    dongle.send(Bytes{0xB3, 0x00, 0x06, 0x00, 0x9C, 0x7B, 0xD2, 0x01, 0x02, 0x03});
    // The pen's own exchange opens with its version request, wrapped for the dongle.
    const auto wrapped = dongle.nextPacket();
    ASSERT_TRUE(wrapped);
    const Bytes version = requests::versionInfo("2.0.11");
    // The expected packet is 0x2D, a little-endian length equal to the version bytes plus two,
    // then 0xC0, the version request and 0xC1.
    Bytes expected{0x2D};
    appendLE(expected, static_cast<std::uint16_t>(version.size() + 2));
    expected.push_back(0xC0);
    expected.insert(expected.end(), version.begin(), version.end());
    expected.push_back(0xC1);
    EXPECT_EQ(*wrapped, expected);
    EXPECT_EQ(controller->macAddress(), "9c7bd2010203");

    // A disconnect event clears the MAC but leaves the connecting state as it was set.
    controller->setPenConnectingState(HID_PenConnectingStateEnum::Connected);
    dongle.send(Bytes{0xB4, 0x00, 0x01, 0x00, 0x01});
    ASSERT_TRUE(waitUntil([&] { return controller->macAddress().empty(); }));
    EXPECT_TRUE(traces.contains("is Disconnected..! Reason:  ConnectingTimeout"));
    EXPECT_EQ(controller->hid_PenConnectingState(), HID_PenConnectingStateEnum::Connected);
}

TEST_F(DongleControllerTest, TheLinkObserverHearsEachPenLinkedBeforeItsExchangeAndEachPenLostOnce)
{
    std::mutex mutex;
    std::vector<std::string> heard;
    auto controller = makeController(dongle.path());
    // The observer is called on the receive loop's thread, so what it hears is guarded by a mutex.
    controller->setPenLinkObserver([&](const std::string& mac, bool linked) {
        std::lock_guard lock(mutex);
        heard.push_back((linked ? "linked " : "lost ") + mac);
    });
    const auto seen = [&] {
        std::lock_guard lock(mutex);
        return heard;
    };
    controller->connectDongle();
    ASSERT_TRUE(dongle.nextPacket());
    dongle.send(kDongleInfoReply);
    ASSERT_EQ(dongle.nextPacket(), kStateRequest);

    const Bytes macEvent{0xB3, 0x00, 0x06, 0x00, 0x9C, 0x7B, 0xD2, 0x01, 0x02, 0x03};
    dongle.send(macEvent);
    ASSERT_TRUE(dongle.nextPacket()); // the version request, sent once the link was told
    EXPECT_THAT(seen(), ElementsAre("linked 9c7bd2010203"));
    dongle.send(Bytes{0xB4, 0x00, 0x01, 0x00, 0x01});
    ASSERT_TRUE(waitUntil([&] { return seen().size() == 2; }));
    dongle.send(macEvent);
    ASSERT_TRUE(dongle.nextPacket());
    // Closing while the second link is up reports that pen lost once more.
    controller->closeSerialPort();
    controller->closeSerialPort(); // no pen left to lose
    EXPECT_THAT(seen(), ElementsAre("linked 9c7bd2010203", "lost 9c7bd2010203", "linked 9c7bd2010203",
                                    "lost 9c7bd2010203"));
}

TEST_F(DongleControllerTest, DisconnectingThePenAsksTheDongleForgetsThePenAndRestartsThePoll)
{
    auto controller = connected();
    controller->keepPenSetting(PenSettingStruct{});
    controller->setPenVersionInfo(PenVersionInfo{});
    // Disconnecting drops the stored pen setting and version info, writes the 0x23 disconnect
    // request, returns to NotConencted and schedules the poll again.
    controller->disconnect();
    EXPECT_FALSE(controller->penSetting());
    EXPECT_FALSE(controller->hid_penVersionInfo());
    EXPECT_EQ(dongle.nextPacket(), (Bytes{0x23, 0x00, 0x00}));
    EXPECT_EQ(controller->hid_PenConnectingState(), HID_PenConnectingStateEnum::NotConencted);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_THAT(takePosted(), ElementsAre("stopPenConnectingAnimation"));
}

TEST_F(DongleControllerTest, PenPacketGoesOutWrappedAndFramedWithoutTracingItsBytes)
{
    auto controller = connected();
    traces.clear();
    const Bytes pen = {0x02, 0x02, 0x00, 0x39, 0x34};
    controller->sendPenPacket(pen);
    EXPECT_EQ(dongle.nextFrame(),
              (Bytes{0xC0, 0x2D, 0x07, 0x00, 0x7D, 0xE0, 0x02, 0x02, 0x00, 0x39, 0x34, 0x7D, 0xE1, 0xC1}));
    EXPECT_TRUE(traces.contains("Request requestSendPenPacketToHID -> 0x2D"));
    EXPECT_TRUE(traces.contains("⎮• Request CMD: 45, REQ_SEND_PEN_PACKET_TO_HID"));
    // Traces name the request but not its payload, so a pen byte such as 0x39 never appears.
    EXPECT_FALSE(traces.contains("0x39"));

    // A pen packet over the limit writes nothing at all.
    controller->sendPenPacket(Bytes(kMaxPenPacketToHID + 1, 0x00));
    EXPECT_EQ(dongle.nextFrame(100ms), std::nullopt);
}

const auto corner = &fakes::calibrationDot;

TEST_F(DongleControllerTest, CalibrationGoesOutAsResetAndAsFourCornersInTheDonglesOrder)
{
    auto controller = connected();
    controller->sendCalibrationInfo({}, true);
    Bytes reset{0x28, 0x2C, 0x00};
    reset.resize(47, 0x00);
    EXPECT_EQ(dongle.nextPacket(), reset);

    // The corners scale by 100 to 100 through 800 and go out in the order first, third, second,
    // fourth: (1,2), (5,6), (3,4), (7,8).
    controller->sendCalibrationInfo({corner(1, 2), corner(3, 4), corner(5, 6), corner(7, 8)}, false);
    Bytes expected{0x28, 0x2C, 0x00};
    for (std::uint32_t value : {(3u << 24) ^ 27u, 610u, 12u, 100u, 200u, 500u, 600u, 300u, 400u, 700u, 800u})
        appendLE(expected, value);
    EXPECT_EQ(dongle.nextPacket(), expected);
}

class RecordingCalibrationView final : public HIDDongleCalibrationDelegate {
public:
    std::vector<std::size_t> counts;
    // Stores only how many dots each call carried.
    void getCalibrationInfo(const std::vector<Dot>& caliDots) override { counts.push_back(caliDots.size()); }
};

TEST_F(DongleControllerTest, EachCalibrationDotHandsTheWholeListToTheView)
{
    // No serial line is needed, because calibration dots are handled without the dongle.
    auto controller = makeController(std::nullopt);
    auto view = std::make_shared<RecordingCalibrationView>();
    controller->setCalibrationDelegate(view);
    controller->setCalibrationDot(corner(1, 1));
    controller->setCalibrationDot(corner(2, 2));
    // Each dot is appended and the whole list is handed over, hence 1 and then 2.
    EXPECT_THAT(view->counts, ElementsAre(1u, 2u));
    EXPECT_EQ(controller->hid_calibrationDots().size(), 2u);
}

// Collects the int payloads of the recorded messages in order. In these tests those are the
// low-battery events.
std::vector<int> batteryLevels(const fakes::RecordingPenDelegate& pen)
{
    std::vector<int> levels;
    for (const auto& message : pen.messages())
        if (const int* level = message.payloadIf<int>())
            levels.push_back(*level);
    return levels;
}

TEST_F(DongleControllerTest, RelayedPenFramesAreJoinedAcrossDonglePackets)
{
    auto controller = connected();
    auto pen = std::make_shared<fakes::RecordingPenDelegate>();
    controller->setPenDelegate(pen);

    // A pen frame (a low-battery event) split over two serial events.
    dongle.send(Bytes{0xBF, 0x00, 0x03, 0x00, 0xC0, 0x61, 0x01});
    dongle.send(Bytes{0xBF, 0x00, 0x03, 0x00, 0x00, 0x32, 0xC1});
    // An escape across two bypassed packets.
    dongle.send(Bytes{0x2E, 0x05, 0x00, 0xC0, 0x61, 0x01, 0x00, 0x7D});
    dongle.send(Bytes{0x2E, 0x02, 0x00, 0xE0, 0xC1});
    // A frame fed one byte per dongle packet.
    for (std::uint8_t b : {0xC0, 0x61, 0x01, 0x00, 0x07, 0xC1})
        dongle.send(Bytes{0xBF, 0x00, 0x01, 0x00, b});

    dongle.send(kDongleInfoReply); // a barrier: its state request shows everything before it was read
    ASSERT_EQ(dongle.nextPacket(), kStateRequest);
    // 0x32 gives 50. The escape 0x7D 0xE0, split over two packets, still decodes to 0xC0. The
    // frame fed one byte at a time gives 7.
    EXPECT_THAT(batteryLevels(*pen), ElementsAre(50, 0xC0, 7));
    ASSERT_FALSE(pen->reports().empty());
    // Reports name the HID connection type and the controller that received the frame.
    EXPECT_EQ(pen->reports()[0].connectingType, PenConnectingType::HID);
    EXPECT_EQ(pen->reports()[0].controller, controller);
}

// Owns the controller and lets go of it from inside the report it receives, as a view that
// drops its pen on a message may.
class ReleasingDelegate final : public ZorPenDataDelegate {
public:
    void penDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void handlePenMessage(const ZorPenMessage&, PenConnectingType, const std::shared_ptr<PenTransport>&) override
    {
        // Drops the test's last strong reference while the receive loop is still inside this call.
        owner.reset();
        released = true;
    }
    void penHoverDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}

    std::shared_ptr<HIDDongleController> owner;
    std::atomic<bool> released{false};
};

TEST_F(DongleControllerTest, AControllerReleasedFromItsOwnPenCallbackIsFreedOnlyAfterIt)
{
    auto delegate = std::make_shared<ReleasingDelegate>();
    delegate->owner = connected();
    delegate->owner->setPenDelegate(delegate);

    // Two low-battery events in one dongle packet: the first ends the controller, the second
    // finds it gone. The sanitizer build catches any read of the freed parsers.
    dongle.send(Bytes{0xBF, 0x00, 0x0C, 0x00, 0xC0, 0x61, 0x01, 0x00, 0x32, 0xC1, 0xC0, 0x61, 0x01, 0x00, 0x33, 0xC1});
    ASSERT_TRUE(waitUntil([&] { return delegate->released.load(); }));
    // The loop then stops and traces that it found no serial port.
    EXPECT_TRUE(waitUntil([&] { return traces.contains("responseHandler Serial Port is nil... break loop"); }));
    // No poll is left scheduled for the ended controller.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(DongleControllerTest, UnpluggingTheDongleEndsTheLoopAsDeviceGone)
{
    auto controller = connected();
    dongle.unplug();
    // Losing the line ends the receive loop with a device-gone trace.
    EXPECT_TRUE(waitUntil([&] { return traces.contains("Device not connected... return"); }));
}

TEST_F(DongleControllerTest, ClosingWakesTheLoopAtOnceAndLeavesNothingRunning)
{
    auto controller = connected();
    controller->setPenConnectingState(HID_PenConnectingStateEnum::TryingConnect);
    ASSERT_EQ(scheduler.pendingCount(), 1u);

    // The loop's read waits without a timeout: a close that did not wake it would never return.
    controller->closeSerialPort();

    // The loop has let go of the line: a descriptor opened now (likely the same number) is not read.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    const std::uint8_t probe[] = {0xC0, 0x83, 0x00, 0x01, 0x00, 0x03, 0xC1};
    ASSERT_EQ(write(pipeFds[1], probe, sizeof probe), static_cast<ssize_t>(sizeof probe));
    std::this_thread::sleep_for(20ms);
    std::uint8_t back[16];
    // The probe is still in the pipe, so no loop read from the new descriptor.
    EXPECT_EQ(read(pipeFds[0], back, sizeof back), static_cast<ssize_t>(sizeof probe));
    close(pipeFds[0]);
    close(pipeFds[1]);

    EXPECT_EQ(controller->hid_PenConnectingState(), HID_PenConnectingStateEnum::NotConencted);
    EXPECT_FALSE(controller->hidDongleInfo());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    traces.clear();
    // Advancing time shows that no state poll fires after the close.
    scheduler.advance(10s);
    EXPECT_FALSE(traces.contains("Request Pen Connecting State"));
    // The TryingConnect set before closing posted the start animation, and the close, back to
    // NotConencted, posted the stop animation.
    EXPECT_THAT(takePosted(), ElementsAre("startPenConnectingAnimation", "stopPenConnectingAnimation"));
}

TEST_F(DongleControllerTest, DestroyingAnOpenControllerEndsItsLoop)
{
    auto controller = connected();
    controller->setPenConnectingState(HID_PenConnectingStateEnum::Scanning);
    controller.reset();
    // The loop may be finishing a callback, holding the controller: it then ends it itself.
    EXPECT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 0; }));
    // A reply sent after destruction draws nothing back on the line.
    dongle.send(stateReply(HID_PenConnectingStateEnum::TryingConnect));
    EXPECT_EQ(dongle.nextFrame(50ms), std::nullopt);
}

TEST_F(DongleControllerTest, ALineThatCannotBeOpenedStartsNoLoop)
{
    auto controller = makeController("/nonexistent/ttyACM9");
    controller->connectDongle();
    EXPECT_TRUE(traces.contains("SerialPort Open Failed..."));
    EXPECT_TRUE(traces.contains("responseHandler Serial Port is nil... break loop"));
    controller->setPenConnectingState(HID_PenConnectingStateEnum::NotConencted);
    // After a failed open, even NotConencted starts no poll.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(DongleControllerTest, MissingDongleOrCalloutPathIsTracedAndDropped)
{
    // Without a dongle, openSerialPort stops before the path lookup. With a dongle whose lookup
    // finds no path, it stops at the lookup.
    HIDDongleController::make(std::nullopt, "1.0", scheduler)->openSerialPort();
    EXPECT_TRUE(traces.contains("openSerialPort() HID Dongle is nil... return"));
    makeController(std::nullopt)->openSerialPort();
    EXPECT_TRUE(traces.contains("BSD Path is nil... return"));
}

TEST_F(DongleControllerTest, ControllersAreEqualByDongleAndCalloutPath)
{
    const auto none1 = HIDDongleController::make(std::nullopt, "1.0", scheduler);
    const auto none2 = HIDDongleController::make(std::nullopt, "1.0", scheduler);
    // Equality compares the dongle and the callout path, not identity. A controller without a
    // dongle differs from one holding a default dongle, and two controllers with different paths
    // differ.
    EXPECT_TRUE(*none1 == *none2);
    EXPECT_FALSE(*none1 == *makeController(std::nullopt));
    EXPECT_TRUE(*makeController(std::nullopt) == *makeController(std::nullopt));
    EXPECT_TRUE(*makeController("/dev/ttyACM0") == *makeController("/dev/ttyACM0"));
    EXPECT_FALSE(*makeController("/dev/ttyACM0") == *makeController("/dev/ttyACM1"));
}

} // namespace
} // namespace quorvel::pen::dongle
