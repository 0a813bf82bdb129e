// Reports from worker threads against commands on the main thread: the coordinator's fields are
// touched on the main thread only (the threading build checks it).
#include "app/connection/DriverFixture.h"
#include "pen/hub/HubTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvel;
using namespace quorvel::app;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;

// Three workers each send 200 advertisements from their own uuid; on every 20th (i = 0, 20, …,
// 180, ten times each) they also connect, authorise and drop that peripheral. Meanwhile the main
// thread cycles try, block and deregister over three registered MACs, advancing 700 ms and pumping
// each round.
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
    // Joins the workers on its own thread and then sets done, so the main loop keeps issuing
    // commands and pumping while workers run instead of blocking in join.
    std::thread finisher([&] {
        for (auto& worker : workers)
            worker.join();
        done = true;
    });
    int round = 0;
    while (!done) {
        // Rounds rotate over the MACs: round 0 a1b2c3d4e5f6, 1 0a0b0c0d0e0f, 2 112233445566, 3
        // back to the first.
        const auto& mac = macs[static_cast<std::size_t>(round++) % macs.size()];
        fixture.driver->tryConnectPen(mac);
        fixture.driver->disconnectPenAndPreventAutoConnect(mac);
        fixture.driver->deregisterPen(mac);
        fixture.scheduler.advance(700ms);
        fixture.mainQueue.pump();
    }
    finisher.join();
    // Drains until a pump runs nothing, so reports queued after the last round are handled too.
    while (fixture.mainQueue.pump() > 0) {
    }
    EXPECT_FALSE(fixture.shell.lines().empty());
}

TEST(CoordinatorThreads, TwoPensAuthorisingOnTheirParsingQueuesChangeStateOnlyOnTheMainThread)
{
    DriverFixture fixture;
    // Both pens are registered with fake parsers; only the first has a stored password.
    fixture.driver->installAuthorisationHandler();
    const std::vector<std::string> macs{"a1b2c3d4e5f6", "0a0b0c0d0e0f"};
    std::vector<std::shared_ptr<pen::testing::FakeTransport>> transports;
    for (const auto& mac : macs) {
        fixture.records.add(mac, "u1");
        transports.push_back(std::make_shared<pen::testing::FakeTransport>(mac));
        fixture.hub->registerPen(mac, {transports.back(), std::make_shared<pen::testing::FakeParser>(), {}});
    }
    fixture.shell.passwords["u1_" + macs[0]] = "5826";

    std::atomic<int> running{2};
    std::vector<std::thread> parsingQueues;
    for (std::size_t pen = 0; pen < transports.size(); ++pen) {
        parsingQueues.emplace_back([&, pen] {
            // Each parsing queue sends 150 password requests with retry counts cycling 0 to 11,
            // and on every tenth (15 times) also reports authorisation for its transport.
            for (int i = 0; i < 150; ++i) {
                pen::PenPasswordStruct request;
                request.isValid = true;
                request.retryCount = static_cast<std::uint8_t>(i % 12);
                fixture.hub->handlePenMessage(pen::ZorPenMessage::penPasswordRequest(request), pen::PenConnectingType::BT,
                                              transports[pen]);
                if (i % 10 == 0)
                    fixture.hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, transports[pen]);
            }
            // Counts finished queues so the main loop runs until both are done.
            --running;
        });
    }
    std::size_t ended = 0;
    int round = 0;
    while (running > 0) {
        fixture.driver->tryConnectPen(macs[static_cast<std::size_t>(round++) % macs.size()]);
        fixture.mainQueue.pump();
        // The user answers the sheets as they come, in turn.
        for (; ended < fixture.shell.sheets.size(); ++ended)
            fixture.shell.sheets[ended](ended % 2 ? CoordinatorShell::SheetEnd::Stop : CoordinatorShell::SheetEnd::Cancel);
    }
    for (auto& queue : parsingQueues)
        queue.join();
    // Drains the main queue after both queues have joined.
    while (fixture.mainQueue.pump() > 0) {
    }
    EXPECT_FALSE(fixture.shell.sheets.empty());
}
