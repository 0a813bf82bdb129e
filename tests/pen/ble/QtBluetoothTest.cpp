/*
 * Checks the Qt Bluetooth layer in two ways: conversions from Qt device info and UUIDs into the
 * pen library's advertisement and identifier types, and a central built on the Qt radio on a
 * machine that has no adapter. The central test needs the process-wide QCoreApplication from
 * application() before any Qt Bluetooth object is made. It wires a QtBluetoothCentral through
 * CentralHelper to a recording delegate, then runs Qt events until the delegate has heard a
 * disconnection.
 */
#include "fakes/OneThreadAtExit.h"
#include "fakes/RunEventsUntil.h"
#include "pen/ble/CentralHelper.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/QtBluetoothCentral.h"
#include "pen/ble/QtConversions.h"
#include "pen/ble/RecordingConnectDelegate.h"
#include "platform/QtScheduler.h"

#include <gtest/gtest.h>

#include <QBluetoothLocalDevice>
#include <QCoreApplication>

using namespace quorvel;
using namespace quorvel::pen::ble;

namespace {
// Builds the QCoreApplication on the first call and returns the same one afterwards. argc and argv
// are static because Qt requires them to stay valid for as long as the application object lives.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "pen_ble_qt_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Builds a low-energy device that carries the pen's advertised service UUID and manufacturer data.
// Only the name differs between calls, so each check isolates how the name is read.
QBluetoothDeviceInfo penDevice(const QString& name)
{
    QBluetoothDeviceInfo device(QBluetoothAddress(QStringLiteral("A1:B2:C3:D4:E5:F6")), name, 0);
    device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    device.setServiceUuids({toQt(PEN_ADVERTISED_SERVICE_UUID)});
    // Qt keeps the company identifier (0xB2A1, sent low byte first) apart from the data.
    device.setManufacturerData(0xB2A1, QByteArray::fromHex("c3d4e5f60034120507"));
    return device;
}
} // namespace

TEST(QtConversions, ADeviceInfoReadsAsThePlatformAdvertisementBytes)
{
    const PenAdvertisementStruct named(advertisementDataFrom(penDevice(QStringLiteral("Zor Pen"))));
    EXPECT_EQ(named.mac, "a1b2c3d4e5f6");
    EXPECT_EQ(named.venderCode, 4660);
    EXPECT_EQ(named.productCode, 5);
    EXPECT_EQ(named.colorCode, 7);
    EXPECT_EQ(named.subName, "Zor Pen");

    // A name that is the address written with dashes is expected not to count as an advertised
    // name, while the service UUID still comes through.
    const AdvertisementData data = advertisementDataFrom(penDevice(QStringLiteral("A1-B2-C3-D4-E5-F6")));
    EXPECT_EQ(data.serviceUuids, std::vector{PEN_ADVERTISED_SERVICE_UUID});
    EXPECT_FALSE(data.localName) << "BlueZ's stand-in name is no advertised name";

    // A device with no name, services or manufacturer data gives an advertisement whose optional
    // fields are unset rather than holding empty lists.
    QBluetoothDeviceInfo bare(QBluetoothAddress(QStringLiteral("A1:B2:C3:D4:E5:F6")), QString(), 0);
    const AdvertisementData empty = advertisementDataFrom(bare);
    EXPECT_FALSE(empty.serviceUuids);
    EXPECT_FALSE(empty.manufacturerData);
}

TEST(QtConversions, UuidsKeepTheirValueBothWays)
{
    // Converting to Qt and back must give the same identifier, for the short service UUID and for
    // the 128-bit ones alike.
    for (const BluetoothUuid& uuid : {PEN_SERVICE_UUID, PEN_SERVICE_UUID_128, PEN_CHARACTERISTICS_NOTIFICATION_UUID_128})
        EXPECT_EQ(fromQt(toQt(uuid)), uuid);
    EXPECT_EQ(toQt(PEN_SERVICE_UUID), QBluetoothUuid(quint16(0x19F1)));
    EXPECT_EQ(toQt(PEN_SERVICE_UUID_128), QBluetoothUuid(QStringLiteral("{4f99f138-9d53-5bfa-9e50-b147491afe68}")));
}

TEST(QtBluetoothCentral, WithoutAnAdapterTheCentralReportsPowerOffAndStopsCleanly)
{
    application();
    // With an adapter present the outcome would depend on the radio, so the test only runs where
    // none is found.
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";

    platform::QtScheduler scheduler;
    auto radio = std::make_shared<QtBluetoothCentral>();
    auto central = CentralHelper::make(radio, scheduler);
    auto delegate = std::make_shared<fake::RecordingConnectDelegate>();
    central->setDelegate(delegate);
    radio->start();

    // Reads under the delegate's mutex, the same lock every recording method takes while writing.
    const auto reported = [&] {
        std::lock_guard lock(delegate->mutex);
        return !delegate->disconnections.empty();
    };
    // The first look for an adapter may wait on the system bus.
    ASSERT_TRUE(fakes::runEventsUntil(reported));
    // With no adapter the radio settles in poweredOff, and exactly one disconnection is reported,
    // naming no peripheral.
    EXPECT_EQ(radio->state(), CentralState::poweredOff);
    {
        std::lock_guard lock(delegate->mutex);
        ASSERT_EQ(delegate->disconnections.size(), 1u);
        EXPECT_FALSE(delegate->disconnections[0].peripheral);
    }

    // Nothing to scan or connect with, and nothing breaks.
    central->startScan(0.01);
    radio->connect("A1:B2:C3:D4:E5:F6");
    central->stopScan();
    radio->shutdown();
    central->startScanWithoutTimer();
    // None of the calls above led to a scanStopped report.
    EXPECT_EQ(delegate->scansStopped, 0);
}
