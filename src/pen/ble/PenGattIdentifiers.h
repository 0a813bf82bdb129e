#pragma once

#include "pen/ble/BluetoothUuid.h"

namespace quorvel::pen::ble {

// The pen's public Bluetooth interface: its services and their two characteristics.
inline constexpr BluetoothUuid PEN_SERVICE_UUID = bluetoothUuid("19F1");
// Accepted in advertisements only: never scanned for and never used on a connection.
inline constexpr BluetoothUuid PEN_ADVERTISED_SERVICE_UUID = bluetoothUuid("19F0");
inline constexpr BluetoothUuid PEN_CHARACTERISTICS_WRITE_UUID = bluetoothUuid("2BA0");
inline constexpr BluetoothUuid PEN_CHARACTERISTICS_NOTIFICATION_UUID = bluetoothUuid("2BA1");

inline constexpr BluetoothUuid PEN_SERVICE_UUID_128 = bluetoothUuid("4F99F138-9D53-5BFA-9E50-B147491AFE68");
inline constexpr BluetoothUuid PEN_CHARACTERISTICS_WRITE_UUID_128 = bluetoothUuid("8bc8cc7d-88ca-56b0-af9a-9bf514d0d61a");
inline constexpr BluetoothUuid PEN_CHARACTERISTICS_NOTIFICATION_UUID_128 =
    bluetoothUuid("64cd86b1-2256-5aeb-9f04-2caf6c60ae57");

} // namespace quorvel::pen::ble
