#pragma once

#include "pen/ble/CentralPort.h"

#include <functional>
#include <mutex>
#include <vector>

namespace quorvel::pen::ble::fake {

// A scripted remote device. The test plays the radio: what the transport asks for is recorded,
// and the test answers by calling the observer's callbacks through the inject methods, on its own
// thread, which stands for the Bluetooth queue.
class FakePeripheral final : public PeripheralPort {
public:
    struct Write {
        CharacteristicRef characteristic;
        std::vector<std::uint8_t> bytes;
    };
    struct NotifySwitch {
        CharacteristicRef characteristic;
        bool enabled = false;
    };

    explicit FakePeripheral(std::string identifier, std::optional<std::string> name = "Zor Pen");

    // Where every write goes as well, on the writer's thread: a scripted pen standing behind this device.
    using WriteSink = std::function<void(const std::vector<std::uint8_t>& bytes)>;
    void setWriteSink(WriteSink sink);

    std::string identifier() const override { return identifier_; }
    std::optional<std::string> name() const override { return name_; }
    PeripheralState state() const override;
    std::optional<std::vector<ServiceInfo>> services() const override;
    int maximumWriteLengthWithoutResponse() const override;

    void setObserver(std::weak_ptr<Observer> observer) override;
    void discoverServices(std::vector<BluetoothUuid> filter) override;
    void discoverCharacteristics(const BluetoothUuid& service, std::vector<BluetoothUuid> filter) override;
    void setNotifyValue(bool enabled, const CharacteristicRef& characteristic) override;
    void writeWithResponse(std::vector<std::uint8_t> bytes, const CharacteristicRef& characteristic) override;

    // What was asked.
    int serviceDiscoveries() const;
    std::vector<std::pair<BluetoothUuid, std::vector<BluetoothUuid>>> characteristicDiscoveries() const;
    std::vector<NotifySwitch> notifySwitches() const;
    std::vector<Write> writes() const;
    std::vector<std::size_t> writeLengths() const;

    // The radio's answers.
    void setState(PeripheralState state);
    void setMaximumWriteLength(int length);
    void answerServices(const std::optional<std::vector<BluetoothUuid>>& services, const BluetoothError& error = {});
    void answerCharacteristics(const BluetoothUuid& service,
                               const std::optional<std::vector<BluetoothUuid>>& characteristics,
                               const BluetoothError& error = {});
    void answerNotification(const CharacteristicRef& characteristic, bool isNotifying, const BluetoothError& error = {});
    void notify(const CharacteristicRef& characteristic, const std::optional<std::vector<std::uint8_t>>& value,
                const BluetoothError& error = {});
    void answerWrite(const CharacteristicRef& characteristic, const BluetoothError& error = {});

    // Finds the pen service, both characteristics and switches notifications on, as a pen does.
    void connectAsPen(const BluetoothUuid& service, const BluetoothUuid& write, const BluetoothUuid& notification);

private:
    std::shared_ptr<Observer> observer() const;

    const std::string identifier_;
    const std::optional<std::string> name_;
    mutable std::mutex mutex_;
    std::weak_ptr<Observer> observer_;
    WriteSink writeSink_;
    PeripheralState state_ = PeripheralState::connected;
    std::optional<std::vector<ServiceInfo>> services_;
    int maximumWriteLength_ = 20;
    int serviceDiscoveries_ = 0;
    std::vector<std::pair<BluetoothUuid, std::vector<BluetoothUuid>>> characteristicDiscoveries_;
    std::vector<NotifySwitch> notifySwitches_;
    std::vector<Write> writes_;
};

// A scripted central: records scans, connections and cancels; the test injects state changes,
// advertisements, connections and disconnections.
class FakeCentral final : public CentralPort {
public:
    struct Scan {
        std::vector<BluetoothUuid> services;
        bool allowDuplicates = false;
    };
    enum class Call { scan, stopScan, connect, cancel };
    struct Record {
        Call call;
        std::string peripheral;
    };

    void setObserver(std::weak_ptr<Observer> observer) override;
    CentralState state() const override;
    void scanForPeripherals(std::vector<BluetoothUuid> services, bool allowDuplicates) override;
    void stopScan() override;
    void connect(const std::string& peripheral) override;
    void cancelPeripheralConnection(const std::string& peripheral) override;

    std::vector<Record> calls() const;
    std::vector<Scan> scans() const;
    std::vector<std::string> cancels() const;
    void clearCalls();

    void setState(CentralState state);
    void advertise(const PeripheralInfo& peripheral, const AdvertisementData& advertisement, int rssi = -60);
    void connectPeripheral(const std::shared_ptr<FakePeripheral>& peripheral);
    void disconnectPeripheral(const PeripheralInfo& peripheral, const BluetoothError& error = {});

private:
    std::shared_ptr<Observer> observer() const;

    mutable std::mutex mutex_;
    std::weak_ptr<Observer> observer_;
    CentralState state_ = CentralState::poweredOn;
    std::vector<Record> calls_;
    std::vector<Scan> scans_;
};

} // namespace quorvel::pen::ble::fake
