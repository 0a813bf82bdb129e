#pragma once

#include "pen/ble/PeripheralPort.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::pen::ble {

enum class CentralState : std::uint8_t { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

// No adapter, no BlueZ, or an adapter switched off: nothing can be found or connected until it comes up.
// A state not yet known is not taken for one of these, so the program does not cry wolf at start.
constexpr bool isBluetoothUnavailable(CentralState state)
{
    return state == CentralState::poweredOff || state == CentralState::unsupported
           || state == CentralState::unauthorized;
}

// What one advertisement carries, each entry absent when the advertisement lacks it.
struct AdvertisementData {
    std::optional<std::vector<BluetoothUuid>> serviceUuids;
    // Company identifier (low byte, high byte) followed by the company's data.
    std::optional<std::vector<std::uint8_t>> manufacturerData;
    std::optional<std::string> localName;
};

// The local Bluetooth LE central. Calls may come from any thread; the observer is called on the
// Bluetooth queue only.
class CentralPort {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void centralDidUpdateState(CentralState state) = 0;
        virtual void centralDidDiscover(const PeripheralInfo& peripheral, const AdvertisementData& advertisement,
                                        int rssi) = 0;
        virtual void centralDidConnect(const std::shared_ptr<PeripheralPort>& peripheral) = 0;
        virtual void centralDidDisconnect(const PeripheralInfo& peripheral, const BluetoothError& error) = 0;
    };

    virtual ~CentralPort() = default;

    virtual void setObserver(std::weak_ptr<Observer> observer) = 0;
    virtual CentralState state() const = 0;
    // Reports advertisements of devices that offer one of the services.
    virtual void scanForPeripherals(std::vector<BluetoothUuid> services, bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual void connect(const std::string& peripheral) = 0;
    virtual void cancelPeripheralConnection(const std::string& peripheral) = 0;
};

} // namespace quorvel::pen::ble
