#pragma once

#include "pen/ble/BluetoothUuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::pen::ble {

enum class PeripheralState : std::uint8_t { disconnected, connecting, connected, disconnecting };

// What the central tells of a remote device. On Linux the identifier is its Bluetooth address text.
struct PeripheralInfo {
    std::string identifier;
    std::optional<std::string> name;
    PeripheralState state = PeripheralState::disconnected;
};

// A characteristic is known by its service and its own UUID.
struct CharacteristicRef {
    BluetoothUuid service;
    BluetoothUuid characteristic;
    friend bool operator==(const CharacteristicRef&, const CharacteristicRef&) = default;
};

struct CharacteristicInfo {
    BluetoothUuid uuid;
    bool isNotifying = false;
};

struct ServiceInfo {
    BluetoothUuid uuid;
    std::vector<CharacteristicInfo> characteristics;
};

// The radio's error, as its description; none on success.
using BluetoothError = std::optional<std::string>;

// One connected remote device as the pen transport drives it. Calls may come from any thread;
// the observer is called on the Bluetooth queue only.
class PeripheralPort {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        // No list when the platform gave none.
        virtual void didDiscoverServices(const std::optional<std::vector<BluetoothUuid>>& services,
                                         const BluetoothError& error) = 0;
        virtual void didDiscoverCharacteristics(const BluetoothUuid& service,
                                                const std::optional<std::vector<BluetoothUuid>>& characteristics,
                                                const BluetoothError& error) = 0;
        virtual void didUpdateNotificationState(const CharacteristicRef& characteristic, bool isNotifying,
                                                const BluetoothError& error) = 0;
        virtual void didUpdateValue(const CharacteristicRef& characteristic,
                                    const std::optional<std::vector<std::uint8_t>>& value,
                                    const BluetoothError& error) = 0;
        virtual void didWriteValue(const CharacteristicRef& characteristic, const BluetoothError& error) = 0;
    };

    virtual ~PeripheralPort() = default;

    virtual std::string identifier() const = 0;
    virtual std::optional<std::string> name() const = 0;
    virtual PeripheralState state() const = 0;
    // What discovery has found so far; none before the services were discovered.
    virtual std::optional<std::vector<ServiceInfo>> services() const = 0;
    // Bytes one write without response may carry.
    virtual int maximumWriteLengthWithoutResponse() const = 0;

    virtual void setObserver(std::weak_ptr<Observer> observer) = 0;
    // An empty filter asks for every service (or characteristic).
    virtual void discoverServices(std::vector<BluetoothUuid> filter) = 0;
    virtual void discoverCharacteristics(const BluetoothUuid& service, std::vector<BluetoothUuid> filter) = 0;
    virtual void setNotifyValue(bool enabled, const CharacteristicRef& characteristic) = 0;
    virtual void writeWithResponse(std::vector<std::uint8_t> bytes, const CharacteristicRef& characteristic) = 0;

    PeripheralInfo info() const { return {identifier(), name(), state()}; }
};

} // namespace quorvel::pen::ble
