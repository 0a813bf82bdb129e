/*
 * Assembles a CoordinatorDriver for "u1" on a scripted FakeCentral radio, wrapped in a
 * CentralHelper that a ManualScheduler drives, with a ZorPenHelper hub, in-memory defaults, fake
 * records and shell and a notification center; the same scheduler fills two of the driver's slots.
 * Members are built in declaration order, so each dependency exists before CoordinatorDriver::make
 * runs. Construction takes the central and pumps the main queue once, so anything queued by then
 * has run before a test acts. Destruction stops the driver if it is still held.
 */
#pragma once

#include "app/connection/CoordinatorDriver.h"
#include "app/connection/CoordinatorTestSupport.h"
#include "pen/ble/CentralHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <mutex>

namespace quorvel::app::testing {

// A driver on a scripted radio, the hub, virtual time and a main queue the test pumps.
struct DriverFixture {
    DriverFixture()
    {
        driver->takeCentral();
        mainQueue.pump();
    }
    ~DriverFixture()
    {
        if (driver)
            driver->stop();
    }

    // The radio reports the pen's advertisement, as from the Bluetooth queue.
    void advertise(const std::vector<std::uint8_t>& macBytes, const std::string& uuid,
                   std::optional<std::string> name = "Zor Pen")
    {
        // Each advertisement lists service 19F1 and carries the given MAC bytes as manufacturer
        // data. The peripheral is reported disconnected under the given identifier and name, and
        // passing nullopt advertises no name.
        pen::ble::AdvertisementData data;
        data.serviceUuids = std::vector{pen::ble::bluetoothUuid("19F1")};
        data.manufacturerData = macBytes;
        data.localName = name;
        radio->advertise({uuid, name, pen::ble::PeripheralState::disconnected}, data);
    }
    std::vector<std::string> connects() const
    {
        // Walks the radio's recorded calls in order and keeps the peripheral of each connect, so
        // two connects to one pen show up twice.
        std::vector<std::string> peripherals;
        for (const auto& call : radio->calls())
            if (call.call == pen::ble::fake::FakeCentral::Call::connect)
                peripherals.push_back(call.peripheral);
        return peripherals;
    }

    platform::ManualMainQueue mainQueue;
    // Virtual time starts at one hour, not at zero.
    platform::ManualScheduler scheduler{platform::Timestamp{std::chrono::hours(1)}};
    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    FakePenRecords records;
    FakeCoordinatorShell shell;
    std::shared_ptr<pen::ble::fake::FakeCentral> radio = std::make_shared<pen::ble::fake::FakeCentral>();
    std::shared_ptr<pen::ble::CentralHelper> central = pen::ble::CentralHelper::make(radio, scheduler);
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<CoordinatorDriver> driver = CoordinatorDriver::make(
        "u1", {*central, *hub, scheduler, scheduler, records, shell, defaults, notifications});
};

} // namespace quorvel::app::testing
