/*
 * Runs one connected pen over GATT. make() builds the helper and its parser, registers it as the
 * peripheral's observer and starts service discovery. A pen service found leads to characteristic
 * discovery, which turns notifications on, records the write characteristic and arms a timer that
 * asks the pen for its version. Notified bytes go to the parser on a serial parsing queue;
 * outgoing packets are framed and written on a serial write queue, sliced to a length learned from
 * earlier successful writes. The write target is a shared object with its own mutex, read by the
 * write closures; the MAC, advertisement, central and version timer sit under the helper's mutex.
 */
#include "pen/ble/PeripheralHelper.h"

#include "pen/wire/Cmd.h"
#include "pen/wire/PenFrame.h"
#include "pen/ble/CentralHelper.h"
#include "pen/ble/CentralPort.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "platform/Trace.h"

#include <chrono>
#include <thread>

namespace quorvel::pen::ble {
namespace {
// The version request goes out 700 ms after a write characteristic is recorded.
constexpr auto versionRequestDelay = std::chrono::milliseconds(700);
// The smallest write any Bluetooth LE link carries; also guards the slicing against a zero length.
constexpr int minimumWriteLength = 20;

// Matches both the 16-bit and the 128-bit notify characteristic.
bool isNotifyCharacteristic(const BluetoothUuid& uuid)
{
    return uuid == PEN_CHARACTERISTICS_NOTIFICATION_UUID || uuid == PEN_CHARACTERISTICS_NOTIFICATION_UUID_128;
}

// A helper whose last owner lets go inside one of its own queues' closures cannot join that queue
// there; the queue then winds down on a thread of its own.
void retire(std::unique_ptr<platform::SerialQueue> queue)
{
    // A queue that is not current is destroyed when the parameter goes out of scope, on the
    // calling thread.
    if (queue && queue->isCurrent())
        std::thread([queue = std::move(queue)]() mutable { queue.reset(); }).detach();
}
} // namespace

std::shared_ptr<PeripheralHelper> PeripheralHelper::make(std::shared_ptr<PeripheralPort> peripheral,
                                                         platform::Scheduler& scheduler,
                                                         std::weak_ptr<CentralHelper> central, std::string programVersion,
                                                         const platform::Clock* clock,
                                                         platform::NotificationCenter* notifications)
{
    // The parser is created after the constructor because it is handed the helper's own
    // shared_ptr. A null peripheral gives a helper with a parser but no discovery.
    std::shared_ptr<PeripheralHelper> helper(new PeripheralHelper(std::move(peripheral), scheduler, std::move(central)));
    helper->penCommParser_ = PenCommParser::create(PenConnectingType::BT, helper, std::move(programVersion), clock,
                                                   notifications);
    if (helper->peripheral_) {
        helper->peripheral_->setObserver(helper);
        // An empty filter: every service is reported, and the pen's are picked from them.
        helper->peripheral_->discoverServices({});
    }
    return helper;
}

PeripheralHelper::PeripheralHelper(std::shared_ptr<PeripheralPort> peripheral, platform::Scheduler& scheduler,
                                   std::weak_ptr<CentralHelper> central)
    : peripheral_(std::move(peripheral))
    , scheduler_(scheduler)
    , centralHelper_(std::move(central))
{
    // One random id names both queues, so this pen's pair is told apart from other pens' queues.
    const std::string queueId = randomUuidString();
    writeQueue_ = std::make_unique<platform::SerialQueue>("bt_write_" + queueId);
    parsingQueue_ = std::make_unique<platform::SerialQueue>("data_paser_" + queueId);
}

PeripheralHelper::~PeripheralHelper()
{
    if (verInfoTimer_)
        scheduler_.cancel(*verInfoTimer_);
    retire(std::move(writeQueue_));
    retire(std::move(parsingQueue_));
}

std::string PeripheralHelper::macAddress() const
{
    std::lock_guard lock(mutex_);
    return macAddress_;
}

void PeripheralHelper::setMacAddress(std::string macAddress)
{
    std::lock_guard lock(mutex_);
    macAddress_ = std::move(macAddress);
}

PenAdvertisementStruct PeripheralHelper::penAdvertisement() const
{
    std::lock_guard lock(mutex_);
    return penAdvertisement_;
}

void PeripheralHelper::setPenAdvertisement(PenAdvertisementStruct advertisement)
{
    std::lock_guard lock(mutex_);
    penAdvertisement_ = std::move(advertisement);
}

PenLink PeripheralHelper::penLink()
{
    // Needs a shared owner for shared_from_this; the name is the stored advertisement's sub-name.
    return {shared_from_this(), penCommParser_, penAdvertisement().subName};
}

void PeripheralHelper::setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate)
{
    penCommParser_->setPenDelegate(std::move(delegate));
}

void PeripheralHelper::setCentralManager(std::weak_ptr<CentralPort> central)
{
    std::lock_guard lock(mutex_);
    centralManager_ = std::move(central);
}

// The central is held weakly: if it is gone, or there is no peripheral, nothing happens. The lock
// is released before the central is called.
void PeripheralHelper::cancelConnection()
{
    std::shared_ptr<CentralPort> central;
    {
        std::lock_guard lock(mutex_);
        central = centralManager_.lock();
    }
    if (central && peripheral_)
        central->cancelPeripheralConnection(peripheral_->identifier());
}

void PeripheralHelper::penControllerCleanup()
{
    platform::trace("PenController cleanup");
    // A peripheral that is not connected, or whose services are unknown, has its connection
    // cancelled at once.
    if (!peripheral_ || peripheral_->state() != PeripheralState::connected) {
        platform::trace("peripheral disconnected");
        cancelConnection();
        return;
    }
    const auto services = peripheral_->services();
    if (!services) {
        platform::trace("services Not found");
        cancelConnection();
        return;
    }
    // Only the 16-bit service's notify characteristic is switched off; the cancel ends the rest.
    [&] {
        for (const ServiceInfo& service : *services)
            for (const CharacteristicInfo& characteristic : service.characteristics)
                if (characteristic.uuid == PEN_CHARACTERISTICS_NOTIFICATION_UUID && characteristic.isNotifying) {
                    peripheral_->setNotifyValue(false, {service.uuid, characteristic.uuid});
                    return;
                }
    }();
    cancelConnection();
}

void PeripheralHelper::armVersionTimer()
{
    std::lock_guard lock(mutex_);
    // Only one request is pending at a time: finding the write characteristic again keeps the
    // first deadline.
    if (verInfoTimer_)
        return;
    verInfoTimer_ = scheduler_.schedule(versionRequestDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->requestVersionInfo();
    });
}

void PeripheralHelper::requestVersionInfo()
{
    {
        // Clearing the timer lets a later discovery arm it again. The MAC is read after the lock
        // is released because macAddress() takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (verInfoTimer_)
            scheduler_.cancel(*verInfoTimer_);
        verInfoTimer_.reset();
    }
    penCommParser_->requestVersionInfo(macAddress());
}

void PeripheralHelper::sendPenPacket(std::span<const std::uint8_t> packet)
{
    writePenSetData(encodePenFrame(packet));
}

void PeripheralHelper::writePenSetData(std::vector<std::uint8_t> data)
{
    // Byte 1 of the framed data names the command for the trace; data of two bytes or fewer is
    // traced as "CMD Error".
    const auto command = data.size() > 1 ? cmdFromByte(data[1]) : std::nullopt;
    platform::trace("Send Data", command ? cmdName(*command) : std::string_view("CMD Error"));
    // One length for every slice of this packet, and one closure for all of them, so that two
    // writers' packets never interleave on the write queue.
    const std::size_t length = static_cast<std::size_t>(mtu_.load());
    // The closure holds the peripheral and the write target by shared pointer, so it still runs
    // after the helper is gone.
    writeQueue_->post([peripheral = peripheral_, target = writeTarget_, data = std::move(data), length] {
        std::optional<CharacteristicRef> characteristic;
        {
            std::lock_guard lock(target->mutex);
            characteristic = target->penSetDataCharacteristic;
        }
        // A packet sent before the write characteristic is known is dropped.
        if (!characteristic)
            return;
        const auto write = [&](const char* kind, std::size_t from, std::size_t count) {
            platform::trace(kind, characteristic->characteristic.toString());
            if (peripheral)
                peripheral->writeWithResponse({data.begin() + from, data.begin() + from + count}, *characteristic);
        };
        // Example with length 20: 20 bytes go in one write; 45 bytes give sliceCount 2, with
        // writes of bytes 0–19 and 20–39 and then a 5-byte write from byte 40; 40 bytes give
        // exactly two writes.
        if (length >= data.size()) {
            write("else penSetData : ", 0, data.size());
            return;
        }
        const std::size_t sliceCount = data.size() / length;
        for (std::size_t i = 0; i < sliceCount; ++i)
            write("0..<sliceCount penSetData : ", i * length, length);
        if (sliceCount * length < data.size())
            write("data.count > MTU * sliceCount penSetData : ", sliceCount * length, data.size() - sliceCount * length);
    });
}

void PeripheralHelper::didDiscoverServices(const std::optional<std::vector<BluetoothUuid>>& services,
                                           const BluetoothError& error)
{
    // An error ends the connection through cleanup; a missing list is only logged.
    if (error) {
        platform::trace("Error discovering services: ", *error);
        penControllerCleanup();
        return;
    }
    if (!services) {
        platform::trace("peripheral services Error");
        return;
    }
    // Each pen service asks for its own pair of characteristics. When both are present,
    // penService_ ends at the later one.
    for (const BluetoothUuid& service : *services) {
        platform::trace("Service UUID : ", service.toString());
        if (service == PEN_SERVICE_UUID) {
            penService_ = service;
            peripheral_->discoverCharacteristics(service, {PEN_CHARACTERISTICS_WRITE_UUID,
                                                           PEN_CHARACTERISTICS_NOTIFICATION_UUID});
        } else if (service == PEN_SERVICE_UUID_128) {
            penService_ = service;
            peripheral_->discoverCharacteristics(service, {PEN_CHARACTERISTICS_WRITE_UUID_128,
                                                           PEN_CHARACTERISTICS_NOTIFICATION_UUID_128});
        } else {
            platform::trace("Not support This Service");
        }
    }
}

void PeripheralHelper::didDiscoverCharacteristics(const BluetoothUuid& service,
                                                  const std::optional<std::vector<BluetoothUuid>>& characteristics,
                                                  const BluetoothError& error)
{
    if (error) {
        platform::trace("Error discovering characteristics: ", *error);
        penControllerCleanup();
        return;
    }
    if (!characteristics) {
        platform::trace("Service Characteristics is nil");
        return;
    }
    // Only the last pen service found is served.
    if (!penService_ || *penService_ != service) {
        platform::trace("Not support This Service", service.toString());
        return;
    }
    // A notify characteristic gets notifications turned on; a write characteristic becomes the
    // write target and arms the version request.
    for (const BluetoothUuid& characteristic : *characteristics) {
        if (characteristic == PEN_CHARACTERISTICS_NOTIFICATION_UUID
            || characteristic == PEN_CHARACTERISTICS_NOTIFICATION_UUID_128) {
            platform::trace(characteristic == PEN_CHARACTERISTICS_NOTIFICATION_UUID
                                ? "PEN_CHARACTERISTICS_NOTIFICATION_UUID"
                                : "PEN_CHARACTERISTICS_NOTIFICATION_UUID_128",
                            characteristic.toString());
            peripheral_->setNotifyValue(true, {service, characteristic});
        } else if (characteristic == PEN_CHARACTERISTICS_WRITE_UUID
                   || characteristic == PEN_CHARACTERISTICS_WRITE_UUID_128) {
            platform::trace(characteristic == PEN_CHARACTERISTICS_WRITE_UUID ? "PEN_CHARACTERISTICS_WRITE_UUID"
                                                                             : "PEN_CHARACTERISTICS_WRITE_UUID_128",
                            characteristic.toString());
            {
                std::lock_guard lock(writeTarget_->mutex);
                writeTarget_->penSetDataCharacteristic = CharacteristicRef{service, characteristic};
            }
            armVersionTimer();
        } else {
            platform::traceWith({.separator = ""}, "Unknown characteristic ", characteristic.toString(),
                                " for service ", service.toString());
        }
    }
}

void PeripheralHelper::didUpdateNotificationState(const CharacteristicRef& characteristic, bool isNotifying,
                                                  const BluetoothError& error)
{
    const std::string uuid = characteristic.characteristic.toString();
    if (error)
        platform::traceWith({.separator = ""}, "Error changing notification state: ", *error, " characteristic : ",
                            uuid);
    // A stop, including the one cleanup asks for, cancels the connection. An error while notifying
    // stays on is only logged.
    if (!isNotifying) {
        platform::traceWith({.separator = ""}, "Notification stopped on ", uuid, ".  Disconnecting");
        cancelConnection();
        return;
    }
    platform::traceWith({.separator = ""}, "Notification began on ", uuid);
}

void PeripheralHelper::didUpdateValue(const CharacteristicRef& characteristic,
                                      const std::optional<std::vector<std::uint8_t>>& value,
                                      const BluetoothError& error)
{
    if (error) {
        platform::trace("Error discovering characteristics: ", *error);
        return;
    }
    if (!value) {
        platform::trace("Data is empty");
        return;
    }
    if (isNotifyCharacteristic(characteristic.characteristic)) {
        // The un-framer keeps its state in the parser, so a packet may span notifications.
        parsingQueue_->post([parser = penCommParser_, bytes = *value] { parser->deframePenPacketBytes(bytes); });
        return;
    }
    platform::trace("Not support This Notification");
    platform::trace("case 못탔을경우 여기서 연결끊어줬음");
    // A value from any other characteristic asks the central helper for its delayed disconnect.
    // The helper is held weakly, so nothing happens once it is gone.
    if (auto central = centralHelper_.lock(); central && peripheral_)
        central->disconnectPeripheral(peripheral_->identifier());
}

void PeripheralHelper::didWriteValue(const CharacteristicRef& characteristic, const BluetoothError& error)
{
    // A failed write is only logged and leaves the write length unchanged.
    if (error) {
        platform::traceWith({.separator = ""}, "Error WriteValueForCharacteristic: ", *error, " characteristic : ",
                            characteristic.characteristic.toString());
        return;
    }
    bool isWriteCharacteristic = false;
    {
        std::lock_guard lock(writeTarget_->mutex);
        isWriteCharacteristic = writeTarget_->penSetDataCharacteristic == characteristic;
    }
    if (!isWriteCharacteristic) {
        platform::trace("Not support This Notification");
        return;
    }
    // After each successful write to the write characteristic, the length becomes the peripheral's
    // no-response maximum but at least 20; e.g. a reported 0 or 18 becomes 20, and 182 stays 182.
    mtu_.store(std::max(minimumWriteLength, peripheral_->maximumWriteLengthWithoutResponse()));
}

} // namespace quorvel::pen::ble
