#pragma once

#include "pen/ble/CentralPort.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>

namespace quorvel::pen::ble {

BluetoothUuid fromQt(const QBluetoothUuid& uuid);
QBluetoothUuid toQt(const BluetoothUuid& uuid);

// What Qt knows of a device's advertisements, in the form the pen filter reads. Qt hands the
// manufacturer's company identifier apart from its data; it is put back in front of the data
// (low byte first), where the pen's field offsets count from.
AdvertisementData advertisementDataFrom(const QBluetoothDeviceInfo& device);
// The device's name, or none where BlueZ only made one up from the address.
std::optional<std::string> advertisedName(const QBluetoothDeviceInfo& device);
std::string identifierOf(const QBluetoothAddress& address);

} // namespace quorvel::pen::ble
