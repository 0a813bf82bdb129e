#pragma once

#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenLink.h"
#include "pen/parser/PenTransport.h"
#include "pen/wire/ProfileError.h"
#include "pen/ble/PenAdvertisementStruct.h"
#include "pen/ble/PeripheralPort.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel::pen::ble {

class CentralHelper;
class CentralPort;

// The transport of one pen connected over Bluetooth LE: finds the pen service and its two
// characteristics, switches notifications on, hands every notification to the pen's parser on the
// parsing queue, writes every packet in slices on the write queue, and ends the connection.
class PeripheralHelper final : public PenTransport,
                               public PeripheralPort::Observer,
                               public std::enable_shared_from_this<PeripheralHelper> {
public:
    // Makes the pen's parser, becomes the peripheral's observer and asks for its services. The
    // version request (carrying `programVersion`) goes out on the scheduler's thread; a notification
    // on a foreign characteristic asks `central` for the delayed cancel. A helper without a
    // peripheral has its queues and parser and nothing else. `clock` and `notifications` go to the
    // parser (see PenCommParser).
    static std::shared_ptr<PeripheralHelper> make(std::shared_ptr<PeripheralPort> peripheral,
                                                  platform::Scheduler& scheduler,
                                                  std::weak_ptr<CentralHelper> central = {},
                                                  std::string programVersion = {},
                                                  const platform::Clock* clock = nullptr,
                                                  platform::NotificationCenter* notifications = nullptr);
    ~PeripheralHelper() override;

    PenConnectingType connectingType() const override { return PenConnectingType::BT; }
    std::string macAddress() const override;
    void sendPenPacket(std::span<const std::uint8_t> packet) override;
    void disconnect() override { disconnectPen(); }

    void setMacAddress(std::string macAddress);
    PenAdvertisementStruct penAdvertisement() const;
    void setPenAdvertisement(PenAdvertisementStruct advertisement);
    void setCentralManager(std::weak_ptr<CentralPort> central);
    const std::shared_ptr<PeripheralPort>& peripheral() const { return peripheral_; }
    const std::shared_ptr<PenCommParser>& penCommParser() const { return penCommParser_; }
    // What the pen hub keeps of this pen: the transport, its parser and the advertised name.
    PenLink penLink();
    // The receiver of the pen's records and messages, for this transport and its parser.
    void setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate);

    void disconnectPen() { penControllerCleanup(); }
    // Switches the 16-bit notify characteristic off and cancels the connection.
    void penControllerCleanup();
    void requestVersionInfo();
    // The only way bytes go to the pen: one framed packet, written in slices of MTU bytes.
    void writePenSetData(std::vector<std::uint8_t> data);
    int MTU() const { return mtu_.load(); }

    platform::SerialQueue& writeQueue() { return *writeQueue_; }
    platform::SerialQueue& parsingQueue() { return *parsingQueue_; }

    // The parser's requests, passed on unchanged.
    void requestComparePasswordSDK2(std::string_view password);
    void requestSetPassword(std::string_view newPassword);
    void requestChangePassword(std::uint8_t usePassword, std::string_view currentPassword, std::string_view newPassword);
    void requestPenSettingInfo();
    std::optional<PenVersionInfo> getPenVersionInfo() const;
    void requestSetPenTime();
    void requestSetPenAutoPowerOffTime(std::uint16_t minutes);
    void requestSetPenCapOff(OnOff value);
    void requestSetPenAutoPowerOn(OnOff value);
    void requestSetPenBeep(OnOff value);
    void requestSetPenHover(OnOff value);
    void requestSetPenOfflineSave(OnOff value);
    void requestSetPenLEDColor(LEDColor color);
    // Sends nothing until the pen has told its version, which names its pressure sensor.
    void requestSetPenPressureStep(PenSettingStruct::Sensitive step);
    void requestOfflineNoteList();
    void requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note);
    void requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note, std::uint32_t page);
    void requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note);
    void requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner, const std::vector<std::uint32_t>& notes);
    void setCancelOfflineSync(bool cancel);
    void requestUsingNote(const std::vector<requests::NoteEntry>& entries);
    void requestUsingAllNote();
    void updateFirmwareFirst(ByteSpan image, std::string_view deviceName, std::string_view firmwareVersion);
    void cancelFirmwareUpdate();

    // Profile requests: the argument checks first; on an error nothing is sent.
    std::optional<ProfileError> createProfile(std::string_view name, ByteSpan password);
    std::optional<ProfileError> deleteProfile(std::string_view name, ByteSpan password);
    std::optional<ProfileError> requestProfileInfo(std::string_view name);
    std::optional<ProfileError> writeProfileValue(std::string_view name, ByteSpan password,
                                                  const requests::ProfileValues& data);
    std::optional<ProfileError> readProfileValue(std::string_view name, const std::vector<std::string>& keys);
    std::optional<ProfileError> deleteProfileValue(std::string_view name, ByteSpan password,
                                                   const std::vector<std::string>& keys);

    void didDiscoverServices(const std::optional<std::vector<BluetoothUuid>>& services,
                             const BluetoothError& error) override;
    void didDiscoverCharacteristics(const BluetoothUuid& service,
                                    const std::optional<std::vector<BluetoothUuid>>& characteristics,
                                    const BluetoothError& error) override;
    void didUpdateNotificationState(const CharacteristicRef& characteristic, bool isNotifying,
                                    const BluetoothError& error) override;
    void didUpdateValue(const CharacteristicRef& characteristic, const std::optional<std::vector<std::uint8_t>>& value,
                        const BluetoothError& error) override;
    void didWriteValue(const CharacteristicRef& characteristic, const BluetoothError& error) override;

private:
    // What the write queue reads while the Bluetooth queue may change it.
    struct WriteTarget {
        std::mutex mutex;
        std::optional<CharacteristicRef> penSetDataCharacteristic;
    };

    PeripheralHelper(std::shared_ptr<PeripheralPort> peripheral, platform::Scheduler& scheduler,
                     std::weak_ptr<CentralHelper> central);
    void cancelConnection();
    void armVersionTimer();

    const std::shared_ptr<PeripheralPort> peripheral_;
    platform::Scheduler& scheduler_;
    const std::weak_ptr<CentralHelper> centralHelper_;
    const std::shared_ptr<WriteTarget> writeTarget_ = std::make_shared<WriteTarget>();
    std::atomic<int> mtu_{20};

    std::shared_ptr<PenCommParser> penCommParser_;

    mutable std::mutex mutex_;
    std::weak_ptr<CentralPort> centralManager_;
    std::string macAddress_;
    PenAdvertisementStruct penAdvertisement_;
    std::optional<platform::Scheduler::TimerId> verInfoTimer_;

    // Touched on the Bluetooth queue only.
    std::optional<BluetoothUuid> penService_;

    std::unique_ptr<platform::SerialQueue> writeQueue_;
    std::unique_ptr<platform::SerialQueue> parsingQueue_;
};

} // namespace quorvel::pen::ble
