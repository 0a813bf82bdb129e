/*
 * Tests PeripheralHelper, the per-pen transport that CentralHelper hands its delegate when a pen
 * connects, against a fake peripheral and a manual scheduler. The tests cover GATT discovery,
 * write slicing and the write length taken from the write answer, and cancels after errors and
 * timers. They also cover frames kept whole under threads, parsing of notifications, the timed
 * version request, and requests gated on the pen's version answer. Writes go out through the
 * transport's write queue and notifications are parsed on its parsing queue. Each queue is drained
 * with waitUntilIdle before results are read.
 */
#include "pen/ble/PeripheralHelper.h"

#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/RecordingConnectDelegate.h"
#include "pen/wire/PenFrame.h"
#include "pen/parser/PenRequests.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace quorvel;
using namespace quorvel::pen::ble;
using namespace std::chrono_literals;

namespace {
// Both use the 16-bit identifiers that connectAsPen sets up.
const CharacteristicRef writeCharacteristic{PEN_SERVICE_UUID, PEN_CHARACTERISTICS_WRITE_UUID};
const CharacteristicRef notifyCharacteristic{PEN_SERVICE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID};

std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t value = 0x11)
{
    return std::vector<std::uint8_t>(count, value);
}

// A pen connected through the central, so the transport has its central for cancels.
class PeripheralHelperTest : public ::testing::Test {
protected:
    // Connecting after setDelegate lets the delegate record the transport; at(0) throws if none
    // was reported.
    PeripheralHelperTest()
    {
        central->setDelegate(delegate);
        radio->connectPeripheral(peripheral);
        transport = delegate->connections.at(0);
    }

    void connectAsPen() { peripheral->connectAsPen(PEN_SERVICE_UUID, writeCharacteristic.characteristic,
                                                   notifyCharacteristic.characteristic); }
    // Writes are asynchronous, so the queue is drained before the fake's record is read.
    std::vector<std::size_t> writtenLengths()
    {
        transport->writeQueue().waitUntilIdle();
        return peripheral->writeLengths();
    }

    platform::ManualScheduler scheduler;
    std::shared_ptr<fake::FakeCentral> radio = std::make_shared<fake::FakeCentral>();
    // "1.2.3" is the version that goes out later inside the version request.
    std::shared_ptr<CentralHelper> central = CentralHelper::make(radio, scheduler, "1.2.3");
    std::shared_ptr<fake::RecordingConnectDelegate> delegate = std::make_shared<fake::RecordingConnectDelegate>();
    std::shared_ptr<fake::FakePeripheral> peripheral = std::make_shared<fake::FakePeripheral>("A1:B2:C3:D4:E5:F6");
    std::shared_ptr<PeripheralHelper> transport;
};

// What the pen sends, one frame of it, as the radio delivers it.
pen::Bytes lowBatteryFrame()
{
    // A battery-alarm event with payload 15, which the parser reports as EVENT_LOW_BATTERY.
    return pen::encodePenFrame(fakes::packets::event(pen::CMD::EVENT_BATT_ALARM, {15}));
}

// The pen's version answer, naming its protocol version and the kind of its force sensor.
pen::Bytes versionAnswerFrame(pen::PressureSensorType sensor, const std::string& protocol = "2.18")
{
    // The protocol text starts at offset 32 and the sensor kind sits in the last byte, 64.
    pen::Bytes payload(65, 0);
    std::copy(protocol.begin(), protocol.end(), payload.begin() + 32);
    payload[56] = 1;
    payload[64] = std::uint8_t(sensor);
    return pen::encodePenFrame(fakes::packets::answer(pen::CMD::RES_VERSION_INFO, 0, payload));
}
} // namespace

TEST_F(PeripheralHelperTest, ThePenServiceIsAskedForBothCharacteristics)
{
    // Only the 128-bit pen service is asked, and for its 128-bit write and notify characteristics.
    peripheral->answerServices(std::vector{bluetoothUuid("180F"), PEN_SERVICE_UUID_128});
    const auto asked = peripheral->characteristicDiscoveries();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, PEN_SERVICE_UUID_128);
    EXPECT_EQ(asked[0].second, (std::vector{PEN_CHARACTERISTICS_WRITE_UUID_128, PEN_CHARACTERISTICS_NOTIFICATION_UUID_128}));

    // Only the last pen service found is served.
    peripheral->answerCharacteristics(PEN_SERVICE_UUID, std::vector{PEN_CHARACTERISTICS_NOTIFICATION_UUID});
    EXPECT_TRUE(peripheral->notifySwitches().empty());
    peripheral->answerCharacteristics(PEN_SERVICE_UUID_128, std::vector{PEN_CHARACTERISTICS_NOTIFICATION_UUID_128});
    ASSERT_EQ(peripheral->notifySwitches().size(), 1u);
    EXPECT_TRUE(peripheral->notifySwitches()[0].enabled);
}

TEST_F(PeripheralHelperTest, PacketsAreSlicedByTwentyBytesBeforeTheFirstWriteAnswer)
{
    connectAsPen();
    const struct {
        std::size_t size;
        std::vector<std::size_t> slices;
    } cases[] = {{45, {20, 20, 5}}, {40, {20, 20}}, {20, {20}}, {3, {3}}};
    std::vector<std::size_t> expected;
    for (const auto& c : cases) {
        transport->writePenSetData(bytes(c.size));
        expected.insert(expected.end(), c.slices.begin(), c.slices.end());
    }
    EXPECT_EQ(writtenLengths(), expected);
    for (const auto& write : peripheral->writes())
        EXPECT_EQ(write.characteristic, writeCharacteristic);
}

TEST_F(PeripheralHelperTest, TheWriteAnswerSetsTheSliceLengthToTheMaximumWriteLength)
{
    connectAsPen();
    peripheral->setMaximumWriteLength(182);
    // An answer on the notify characteristic, or a failed write answer, leaves the length at 20.
    peripheral->answerWrite(notifyCharacteristic);
    EXPECT_EQ(transport->MTU(), 20);
    peripheral->answerWrite(writeCharacteristic, std::string("CharacteristicWriteError"));
    EXPECT_EQ(transport->MTU(), 20);

    peripheral->answerWrite(writeCharacteristic);
    EXPECT_EQ(transport->MTU(), 182);
    std::vector<std::uint8_t> packet(200);
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = std::uint8_t(i);
    transport->writePenSetData(packet);
    // 200 bytes at 182 per slice give 182 and 18, and joining them must restore the packet in
    // order.
    EXPECT_EQ(writtenLengths(), (std::vector<std::size_t>{182, 18}));
    const auto writes = peripheral->writes();
    std::vector<std::uint8_t> joined = writes[0].bytes;
    joined.insert(joined.end(), writes[1].bytes.begin(), writes[1].bytes.end());
    EXPECT_EQ(joined, packet);

    // A platform that reports no usable length keeps the smallest one.
    peripheral->setMaximumWriteLength(0);
    peripheral->answerWrite(writeCharacteristic);
    EXPECT_EQ(transport->MTU(), 20);
}

TEST_F(PeripheralHelperTest, WritesBeforeTheWriteCharacteristicIsKnownAreDropped)
{
    // No connectAsPen here, so the write characteristic is unknown.
    transport->writePenSetData(bytes(10));
    EXPECT_TRUE(writtenLengths().empty());
}

TEST_F(PeripheralHelperTest, AFailedNotificationSwitchOnCancelsAtOnce)
{
    peripheral->answerServices(std::vector{PEN_SERVICE_UUID});
    peripheral->answerCharacteristics(PEN_SERVICE_UUID, std::vector{PEN_CHARACTERISTICS_NOTIFICATION_UUID});
    // A failed switch-on cancels at once, with no timer.
    peripheral->answerNotification(notifyCharacteristic, false, std::string("DescriptorWriteError"));
    EXPECT_EQ(radio->cancels(), std::vector<std::string>{"A1:B2:C3:D4:E5:F6"});
}

TEST_F(PeripheralHelperTest, ANotificationOnAForeignCharacteristicCancelsFiveHundredSecondsLater)
{
    connectAsPen();
    // The foreign notification sets up a cancel 500 s later rather than at once.
    peripheral->notify({PEN_SERVICE_UUID, bluetoothUuid("2A19")}, bytes(3));
    scheduler.advance(499s);
    EXPECT_TRUE(radio->cancels().empty());
    scheduler.advance(1s);
    EXPECT_EQ(radio->cancels(), std::vector<std::string>{"A1:B2:C3:D4:E5:F6"});
}

TEST_F(PeripheralHelperTest, ASecondWriteCharacteristicArmsNoSecondTimer)
{
    peripheral->answerServices(std::vector{PEN_SERVICE_UUID});
    peripheral->answerCharacteristics(PEN_SERVICE_UUID,
                                      std::vector{PEN_CHARACTERISTICS_WRITE_UUID, PEN_CHARACTERISTICS_WRITE_UUID});
    // The single pending timer is the version request set up on finding the write characteristic;
    // the duplicate adds none.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(PeripheralHelperTest, DiscoveryErrorsEndTheConnection)
{
    peripheral->answerServices(std::vector{PEN_SERVICE_UUID});
    // A characteristic discovery error cancels. Absent lists without an error, as below, only
    // trace.
    peripheral->answerCharacteristics(PEN_SERVICE_UUID, std::nullopt, std::string("UnknownError"));
    EXPECT_EQ(radio->cancels().size(), 1u);

    // An absent list is only traced; the connection stays up.
    peripheral->answerCharacteristics(PEN_SERVICE_UUID, std::nullopt);
    peripheral->answerServices(std::nullopt);
    EXPECT_EQ(radio->cancels().size(), 1u);
}

TEST_F(PeripheralHelperTest, CleanupSwitchesTheSixteenBitNotificationOffAndCancels)
{
    connectAsPen();
    // Cleanup switches notifications off, as the second switch, and cancels.
    transport->penControllerCleanup();
    const auto switches = peripheral->notifySwitches();
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_FALSE(switches[1].enabled);
    EXPECT_EQ(switches[1].characteristic, notifyCharacteristic);
    EXPECT_EQ(radio->cancels().size(), 1u);

    peripheral->setState(PeripheralState::disconnected);
    transport->disconnectPen();
    // Once the peripheral is disconnected, disconnectPen still cancels but switches nothing.
    EXPECT_EQ(peripheral->notifySwitches().size(), 2u);
    EXPECT_EQ(radio->cancels().size(), 2u);
}

TEST_F(PeripheralHelperTest, PacketsFromTwoThreadsNeverInterleave)
{
    connectAsPen();
    // Frames of 1 to 97 bytes between a start and an end byte, numbered by writer and sequence.
    constexpr int perWriter = 500;
    // The sequence is split into two 7-bit bytes (at most 3 and 127 for fewer than 500 frames) and
    // the filler is 0x21 or 0x22. So 0xC1 appears only as the end byte, and finding it marks a
    // frame exactly. For example, sequence 20 gives 4 + 140 % 97 = 47 bytes before the end byte.
    const auto frame = [](std::uint8_t writer, int sequence) {
        std::vector<std::uint8_t> data{0xC0, writer, std::uint8_t(sequence >> 7), std::uint8_t(sequence & 0x7F)};
        data.resize(4 + std::size_t(sequence * 7 % 97), std::uint8_t(writer + 0x20));
        data.push_back(0xC1);
        return data;
    };
    const auto writer = [&](std::uint8_t id) {
        for (int i = 0; i < perWriter; ++i)
            transport->writePenSetData(frame(id, i));
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    transport->writeQueue().waitUntilIdle();

    // Slices may split a frame across writes, so all writes are joined first.
    std::vector<std::uint8_t> stream;
    for (const auto& write : peripheral->writes())
        stream.insert(stream.end(), write.bytes.begin(), write.bytes.end());
    // Indexed by writer id 1 or 2; slot 0 is unused.
    int next[3] = {0, 0, 0};
    for (auto at = stream.begin(); at != stream.end();) {
        const auto end = std::find(at, stream.end(), 0xC1);
        ASSERT_NE(end, stream.end());
        const std::vector<std::uint8_t> got(at, end + 1);
        ASSERT_GE(got.size(), 5u);
        const std::uint8_t id = got[1];
        ASSERT_TRUE(id == 1 || id == 2);
        // Each frame must be whole and in its writer's order, so a slice of one writer never lands
        // inside another's frame.
        ASSERT_EQ(got, frame(id, next[id])) << "writer " << int(id);
        ++next[id];
        at = end + 1;
    }
    EXPECT_EQ(next[1], perWriter);
    EXPECT_EQ(next[2], perWriter);
}

TEST_F(PeripheralHelperTest, APacketGoesOutFramed)
{
    connectAsPen();
    const std::vector<std::uint8_t> packet{0x04, 0xC0, 0x00};
    transport->sendPenPacket(packet);
    transport->writeQueue().waitUntilIdle();
    ASSERT_EQ(peripheral->writes().size(), 1u);
    // The start byte 0xC0 and end byte 0xC1 wrap the packet, and the 0xC0 inside it goes out as
    // 0x7D 0xE0.
    EXPECT_EQ(peripheral->writes()[0].bytes, (std::vector<std::uint8_t>{0xC0, 0x04, 0x7D, 0xE0, 0x00, 0xC1}));
}

TEST_F(PeripheralHelperTest, NotificationsOfBothNotifyCharacteristicsReachTheParser)
{
    auto pen = std::make_shared<fakes::RecordingPenDelegate>();
    transport->setPenDelegate(pen);
    connectAsPen();
    const pen::Bytes frame = lowBatteryFrame();
    const struct {
        const char* name;
        CharacteristicRef characteristic;
        std::vector<pen::Bytes> notifications;
        std::size_t messages;
    } cases[] = {
        {"16-bit notify", notifyCharacteristic, {frame}, 1},
        {"128-bit notify", {PEN_SERVICE_UUID_128, PEN_CHARACTERISTICS_NOTIFICATION_UUID_128}, {frame}, 1},
        {"split over two", notifyCharacteristic, {{frame.begin(), frame.begin() + 3}, {frame.begin() + 3, frame.end()}}, 1},
        {"two in one", notifyCharacteristic, {[&] { pen::Bytes two = frame; two.insert(two.end(), frame.begin(), frame.end()); return two; }()}, 2},
        {"foreign characteristic", {PEN_SERVICE_UUID, bluetoothUuid("2A19")}, {frame}, 0},
    };
    for (const auto& c : cases) {
        pen->clear();
        for (const pen::Bytes& bytes : c.notifications)
            peripheral->notify(c.characteristic, bytes);
        // Parsing runs on its own queue, so it is drained before messages are read.
        transport->parsingQueue().waitUntilIdle();
        const auto messages = pen->messages();
        ASSERT_EQ(messages.size(), c.messages) << c.name;
        for (const auto& message : messages)
            EXPECT_EQ(message.kind, pen::ZorPenMessage::Kind::EVENT_LOW_BATTERY) << c.name;
    }
    // Every report names this transport as its controller.
    for (const auto& report : pen->reports())
        EXPECT_EQ(report.controller, transport);
}

TEST_F(PeripheralHelperTest, TheVersionRequestGoesOutSevenTenthsOfASecondAfterTheWriteCharacteristic)
{
    connectAsPen();
    // Nothing is written at 699 ms, and the request goes out at exactly 700 ms.
    scheduler.advance(699ms);
    EXPECT_TRUE(writtenLengths().empty());
    scheduler.advance(1ms);

    const pen::Bytes expected = pen::encodePenFrame(pen::requests::versionInfo("1.2.3"));
    pen::Bytes sent;
    transport->writeQueue().waitUntilIdle();
    for (const auto& write : peripheral->writes()) {
        // No write answer has come, so every slice is at most 20 bytes.
        EXPECT_LE(write.bytes.size(), 20u);
        sent.insert(sent.end(), write.bytes.begin(), write.bytes.end());
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PeripheralHelperTest, ThePressureStepWaitsForTheVersionAnswerAndFollowsItsSensor)
{
    connectAsPen();
    transport->requestSetPenPressureStep(pen::PenSettingStruct::Sensitive::LV2);
    // Before the version answer, the pressure step request writes nothing.
    EXPECT_TRUE(writtenLengths().empty());

    peripheral->notify(notifyCharacteristic, versionAnswerFrame(pen::PressureSensorType::FSC));
    transport->parsingQueue().waitUntilIdle();
    ASSERT_TRUE(transport->getPenVersionInfo());
    // With a 500-byte slice length, the step request fits in one write.
    peripheral->setMaximumWriteLength(500);
    peripheral->answerWrite(writeCharacteristic);
    const std::size_t before = writtenLengths().size();

    transport->requestSetPenPressureStep(pen::PenSettingStruct::Sensitive::LV2);
    transport->writeQueue().waitUntilIdle();
    const auto writes = peripheral->writes();
    ASSERT_EQ(writes.size(), before + 1);
    // The FSC sensor named in the version answer selects the FSCStep setup type.
    EXPECT_EQ(writes.back().bytes, pen::encodePenFrame(pen::requests::setPenSensitivityStep(
                                       pen::PenSetupType::FSCStep, pen::PenSettingStruct::Sensitive::LV2)));
}

TEST_F(PeripheralHelperTest, ProfileRequestsCheckTheirArgumentsBeforeAnythingIsSent)
{
    using pen::ProfileError;
    connectAsPen();
    // A 500-byte slice length makes each accepted request exactly one write, so the write count
    // equals the count of accepted requests.
    peripheral->setMaximumWriteLength(500);
    peripheral->answerWrite(writeCharacteristic);
    const pen::Bytes password(8, 0x31);
    const pen::Bytes shortPassword(7, 0x31);
    const std::string key16(16, 'k');
    const std::string key17(17, 'k');
    using Operation = std::function<std::optional<ProfileError>(PeripheralHelper&)>;
    const struct {
        const char* name;
        Operation operation;
        std::optional<ProfileError> error;
    } cases[] = {
        {"create", [&](PeripheralHelper& t) { return t.createProfile("mivasko2", password); }, std::nullopt},
        {"create, 9-byte name", [&](PeripheralHelper& t) { return t.createProfile("mivasko23", password); },
         ProfileError::ProfileNameLimit},
        {"delete, 7-byte password", [&](PeripheralHelper& t) { return t.deleteProfile("mivasko2", shortPassword); },
         ProfileError::ProfilePasswordSize},
        {"information, 9-byte name", [&](PeripheralHelper& t) { return t.requestProfileInfo("mivasko23"); },
         ProfileError::ProfileNameLimit},
        {"write, 16-byte key", [&](PeripheralHelper& t) { return t.writeProfileValue("mivasko2", password, {{key16, {1}}}); },
         std::nullopt},
        {"write, 17-byte key", [&](PeripheralHelper& t) { return t.writeProfileValue("mivasko2", password, {{key17, {1}}}); },
         ProfileError::ProfileKeyLimit},
        {"write, bad name before bad key",
         [&](PeripheralHelper& t) { return t.writeProfileValue("mivasko23", shortPassword, {{key17, {1}}}); },
         ProfileError::ProfileNameLimit},
        {"read takes no password", [&](PeripheralHelper& t) { return t.readProfileValue("mivasko2", {key16}); },
         std::nullopt},
        {"read, 17-byte key", [&](PeripheralHelper& t) { return t.readProfileValue("mivasko2", {key17}); },
         ProfileError::ProfileKeyLimit},
        {"delete values, 7-byte password",
         [&](PeripheralHelper& t) { return t.deleteProfileValue("mivasko2", shortPassword, {key16}); },
         ProfileError::ProfilePasswordSize},
    };

    // Before the pen has told its protocol version, every profile request is refused.
    for (const auto& c : cases)
        EXPECT_EQ(c.operation(*transport), ProfileError::ProtocolNotSupported) << c.name;
    EXPECT_TRUE(writtenLengths().empty());

    // A version answer naming protocol "2.1" is enough for every profile request to be checked
    // instead of refused.
    peripheral->notify(notifyCharacteristic, versionAnswerFrame(pen::PressureSensorType::FSR, "2.1"));
    transport->parsingQueue().waitUntilIdle();
    for (const auto& c : cases) {
        const std::size_t before = writtenLengths().size();
        EXPECT_EQ(c.operation(*transport), c.error) << c.name;
        // A refused request writes nothing, and an accepted one adds one write.
        EXPECT_EQ(writtenLengths().size(), before + (c.error ? 0 : 1)) << c.name;
    }
}
