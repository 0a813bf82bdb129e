/*
 * Stresses ZorPenHelper's dot closure holder from two threads. One authorised pen receives 100,000
 * dots on a second thread while the main thread installs 10,000 successive closures, each counting
 * into its own slot, and the slot sum must equal the number of dots.
 */
#include "pen/hub/HubTestSupport.h"

#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <numeric>
#include <thread>

using namespace quorvel::pen;
using namespace quorvel::pen::testing;

// The main thread replaces the dot closure while a parsing thread delivers dots: no dot is lost,
// none reaches two closures, and (under ThreadSanitizer) nothing races.
TEST(ZorPenHelperStress, EveryDotReachesExactlyOneClosureWhileTheClosureIsReplaced)
{
    constexpr int kReplacements = 10'000;
    constexpr int kDots = 100'000;
    const auto hub = std::make_shared<ZorPenHelper>(nullptr, std::make_shared<PenProfileHelper>());
    const auto transport = std::make_shared<FakeTransport>();
    hub->registerPen(transport->macAddress(), PenLink{transport, std::make_shared<FakeParser>(), ""});
    hub->handlePenMessage(ZorPenMessage::of(ZorPenMessage::Kind::PEN_AUTHORIZED), PenConnectingType::BT, transport);

    // One counter per closure number, with slot 0 belonging to the closure installed first.
    std::vector<std::atomic<int>> received(kReplacements + 1);
    auto closureNumber = [&](int number) {
        return [&received, number](const Dot&, PenConnectingType, const ZorPenHelper::Controller&) {
            received[number].fetch_add(1, std::memory_order_relaxed);
        };
    };
    hub->dotDelegate.set(closureNumber(0));

    // Both threads wait here, so delivery and replacement overlap.
    std::latch start(2);
    std::thread parsing([&] {
        Dot dot;
        dot.isValid = true;
        start.arrive_and_wait();
        for (int i = 0; i < kDots; ++i)
            hub->penDot(dot, PenConnectingType::BT, transport);
    });
    start.arrive_and_wait();
    for (int number = 1; number <= kReplacements; ++number)
        hub->dotDelegate.set(closureNumber(number));
    parsing.join();

    // The relaxed increments are visible here because join happens after the parsing thread's last
    // write.
    const int total = std::accumulate(received.begin(), received.end(), 0,
                                      [](int sum, const std::atomic<int>& count) { return sum + count.load(); });
    EXPECT_EQ(total, kDots);
}
