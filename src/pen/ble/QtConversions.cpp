/*
 * Converts between Qt Bluetooth types and the pen layer's own UUID, identifier, name and
 * advertisement types, each function standing alone with no shared state. UUIDs cross over as
 * their 16 RFC 4122 bytes, and advertisements are rebuilt from what QBluetoothDeviceInfo kept of
 * them.
 */
#include "pen/ble/QtConversions.h"

#include <QUuid>

#include <algorithm>

namespace quorvel::pen::ble {

BluetoothUuid fromQt(const QBluetoothUuid& uuid)
{
    const QByteArray raw = uuid.toRfc4122();
    BluetoothUuid::Bytes bytes{};
    // At most 16 bytes are copied; should Qt hand fewer, the rest of the zero-filled array stays
    // zero.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(raw.constData()), std::min<qsizetype>(raw.size(), 16),
                bytes.begin());
    return BluetoothUuid(bytes);
}

QBluetoothUuid toQt(const BluetoothUuid& uuid)
{
    const auto& bytes = uuid.bytes();
    return QBluetoothUuid(QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
}

std::string identifierOf(const QBluetoothAddress& address)
{
    return address.toString().toStdString();
}

std::optional<std::string> advertisedName(const QBluetoothDeviceInfo& device)
{
    const QString name = device.name();
    // BlueZ names a device that sent no name after its address, with dashes.
    if (name.isEmpty() || name == device.address().toString().replace(QLatin1Char(':'), QLatin1Char('-')))
        return std::nullopt;
    return name.toStdString();
}

AdvertisementData advertisementDataFrom(const QBluetoothDeviceInfo& device)
{
    AdvertisementData advertisement;
    const QList<QBluetoothUuid> services = device.serviceUuids();
    if (!services.isEmpty()) {
        // A device with no service UUIDs leaves serviceUuids unset rather than set to an empty
        // list.
        advertisement.serviceUuids.emplace();
        for (const QBluetoothUuid& service : services)
            advertisement.serviceUuids->push_back(fromQt(service));
    }
    const QList<quint16> companies = device.manufacturerIds();
    if (!companies.isEmpty()) {
        // An advertisement carries one manufacturer entry; should BlueZ have kept several, take one that
        // does not depend on hash order.
        const quint16 company = *std::min_element(companies.begin(), companies.end());
        const QByteArray data = device.manufacturerData(company);
        // The company identifier goes first, low byte first: company 0x1234 puts 0x34, 0x12 ahead
        // of its data bytes.
        std::vector<std::uint8_t> bytes{std::uint8_t(company & 0xFF), std::uint8_t(company >> 8)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        advertisement.manufacturerData = std::move(bytes);
    }
    advertisement.localName = advertisedName(device);
    return advertisement;
}

} // namespace quorvel::pen::ble
