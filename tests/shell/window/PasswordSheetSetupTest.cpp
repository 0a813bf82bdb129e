/*
 * Checks that passwordSheetSetup returns a setup only when the controller's kind matches the
 * connection type: a BLE peripheral for BT and a HID dongle for HID. The setup then carries that
 * controller, the type and the controller's current pen MAC. A fake transport, an unmatched pair
 * or a null controller gets no setup.
 */
#include "shell/window/PasswordSheetSetup.h"

#include "pen/ble/PeripheralHelper.h"
#include "pen/dongle/HIDDongleController.h"
#include "pen/hub/HubTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(PasswordSheetSetup, ThePenIsSetOnlyForTheMatchingKindOfController)
{
    platform::ManualScheduler scheduler;
    // A BLE peripheral with a MAC set; it is expected to match BT.
    const auto peripheral = pen::ble::PeripheralHelper::make(nullptr, scheduler);
    peripheral->setMacAddress("9c7bd2000001");
    // Without a dongle's answer its pen's MAC is still empty: the sheet gets that.
    const auto dongle = pen::dongle::HIDDongleController::make(std::nullopt, "1.0", scheduler);
    // A transport that declares HID still gets no setup, so a declared type alone does not count
    // as a match.
    const auto fake = std::make_shared<pen::testing::FakeTransport>("9c7bd2000003", pen::PenConnectingType::HID);

    const struct {
        std::shared_ptr<pen::PenTransport> controller;
        pen::PenConnectingType type;
        std::optional<std::string> mac;  // nothing: no setup
    } cases[] = {
        {peripheral, pen::PenConnectingType::BT, "9c7bd2000001"},
        {dongle, pen::PenConnectingType::HID, ""},
        {peripheral, pen::PenConnectingType::HID, std::nullopt},
        {dongle, pen::PenConnectingType::BT, std::nullopt},
        {fake, pen::PenConnectingType::HID, std::nullopt},
        {nullptr, pen::PenConnectingType::BT, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<shell::PenConnectionSetup> setup = shell::passwordSheetSetup(c.controller, c.type);
        // ASSERT stops the test here, so the dereferences below never run on an empty optional.
        ASSERT_EQ(setup.has_value(), c.mac.has_value());
        if (!c.mac)
            continue;
        EXPECT_EQ(setup->connectingTryMac, *c.mac);
        EXPECT_EQ(setup->penConnectedType, c.type);
        EXPECT_EQ(setup->controller, c.controller);
    }
}
