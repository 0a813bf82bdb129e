// Reports from worker threads against commands on the main thread: the coordinator's fields are
// touched on the main thread only (the threading build checks it).
#include "app/connection/DriverFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvel;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;

TEST(CoordinatorThreads, WorkerReportsAndMainThreadCommandsMeetOnlyOnTheMainThread)
{
    DriverFixture fixture;
    const std::vector<std::string> macs{"a1b2c3d4e5f6", "0a0b0c0d0e0f", "112233445566"};
    for (const auto& mac : macs)
        fixture.records.add(mac, "u1");

    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 3; ++worker) {
        workers.emplace_back([&, worker] {
            const std::string uuid = "00:00:00:00:00:0" + std::to_string(worker);
            const std::vector<std::uint8_t> bytes{0x11, 0x22, 0x33, 0x44, 0x55, static_cast<std::uint8_t>(0x66 + worker)};
            for (int i = 0; i < 200; ++i) {
                fixture.advertise(bytes, uuid);
                if (i % 20 == 0) {
                    fixture.radio->connectPeripheral(std::make_shared<pen::ble::fake::FakePeripheral>(uuid));
                    fixture.hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, nullptr);
                    fixture.radio->disconnectPeripheral({uuid, "Zor Pen", pen::ble::PeripheralState::disconnected});
                }
            }
        });
    }
    std::thread finisher([&] {
        for (auto& worker : workers)
            worker.join();
        done = true;
    });
    int round = 0;
    while (!done) {
        const auto& mac = macs[static_cast<std::size_t>(round++) % macs.size()];
        fixture.driver->tryConnectPen(mac);
        fixture.driver->disconnectPenAndPreventAutoConnect(mac);
        fixture.driver->deregisterPen(mac);
        fixture.scheduler.advance(700ms);
        fixture.mainQueue.pump();
    }
    finisher.join();
    while (fixture.mainQueue.pump() > 0) {
    }
    EXPECT_FALSE(fixture.shell.lines().empty());
}
