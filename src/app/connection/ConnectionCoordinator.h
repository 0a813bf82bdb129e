#pragma once

#include "app/connection/ConnectionEffects.h"
#include "app/connection/CoordinatorPorts.h"
#include "pen/ble/CentralPort.h"
#include "pen/ble/PenAdvertisementStruct.h"
#include "pen/ble/PeripheralPort.h"
#include "platform/UserDefaults.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quorvel::pen::ble {
class PeripheralHelper;
}

namespace quorvel::app {

// Decides which pens the main view connects: the account's registered pens as they are found,
// one chosen pen per attempt with its 10-second timeout and failure count, the accepted device
// names, what a lost pen changes, the 30-second block after the user disconnects a pen, and
// deregistration. Every event comes in on the main thread and answers the effects to carry out,
// in order; the coordinator itself touches nothing outside its fields.
class ConnectionCoordinator {
public:
    static constexpr platform::Duration kAttemptTimeout = std::chrono::seconds(10);
    static constexpr platform::Duration kAutoConnectBlock = std::chrono::seconds(30);
    static constexpr platform::Duration kSweepInterval = std::chrono::seconds(1);

    // `account` is the signed-in account ("Guest" for none) for the coordinator's life.
    ConnectionCoordinator(std::string account, PenRecords& records, const platform::UserDefaults& defaults);

    // The central's reports, moved onto the main thread.
    Effects discovered(const pen::ble::PeripheralInfo& peripheral, const pen::ble::PenAdvertisementStruct& advertisement);
    Effects didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport);
    Effects didFailToConnect(const pen::ble::PeripheralInfo& peripheral);
    Effects didDisconnect(const std::optional<pen::ble::PeripheralInfo>& peripheral);
    // The main-thread half of a disconnection, with the windows as they are now.
    Effects handleDisconnectedPen(const std::optional<std::string>& mac, const std::vector<WindowState>& windows);

    // The views' commands. `bluetooth` is the central's state as the command comes: with Bluetooth off
    // or missing an attempt ends at once and says so, instead of waiting out its timeout and blaming the pen.
    Effects registNewPen(const std::string& mac, pen::ble::CentralState bluetooth = pen::ble::CentralState::poweredOn);
    Effects tryConnectPen(const std::string& mac, pen::ble::CentralState bluetooth = pen::ble::CentralState::poweredOn);
    Effects disconnectPenAndPreventAutoConnect(const std::string& mac, platform::Timestamp now);
    Effects deregisterPen(const std::string& mac);

    // Timers. An attempt that times out with Bluetooth gone says so and counts no failure for the pen.
    Effects attemptTimedOut(pen::ble::CentralState bluetooth = pen::ble::CentralState::poweredOn);
    Effects sweepPreventAutoConnectList(platform::Timestamp now);

    // The pending pen was authorised: the attempt ends and its failures are forgotten.
    Effects authorised();
    // The next disconnection of this pen is the program's own doing and is not handled; the pen's
    // next connection clears the mark.
    void silenceNextDisconnection(const std::string& mac);
    // A password sheet for the pen opens: its next disconnection is news again.
    void unsilenceNextDisconnection(const std::string& mac);
    // The main view goes: its timers stop and it gives up the central's reports.
    Effects stop();

    const std::string& account() const { return account_; }
    const std::optional<std::string>& connectingTryMac() const { return connectingTryMac_; }
    bool isConnecting() const { return isConnecting_; }
    bool isConnectingTryPenFound() const { return isConnectingTryPenFound_; }
    const std::shared_ptr<pen::ble::PeripheralHelper>& connectingTryPeripheral() const { return connectingTryPeripheral_; }
    const std::map<std::string, int>& disconnectedPenConnectingReTryCount() const { return retryCount_; }
    const std::map<std::string, platform::Timestamp>& preventAutoConnectPenDictinory() const { return blocked_; }
    bool hasAttemptTimer() const { return hasAttemptTimer_; }
    bool hasSweepTimer() const { return hasSweepTimer_; }

private:
    void connectFound(const pen::ble::PeripheralInfo& peripheral, Effects& effects);
    void startReconnectTimer(Effects& effects);
    void stopConnectingTimer(Effects& effects, pen::ble::CentralState bluetooth);
    void notSupported(const std::shared_ptr<pen::ble::PeripheralHelper>& transport, Effects& effects);
    void updatePreventAutoConnectTimer(Effects& effects);
    void unblock(const std::string& mac, Effects& effects);
    void walkWindow(const WindowState& window, Effects& effects);
    std::optional<std::string> macOfPeripheral(const std::string& uuid);

    const std::string account_;
    PenRecords& records_;
    const platform::UserDefaults& defaults_;

    std::optional<std::string> connectingTryMac_;
    std::map<std::string, int> retryCount_;
    bool hasAttemptTimer_ = false;
    bool isConnecting_ = false;
    std::shared_ptr<pen::ble::PeripheralHelper> connectingTryPeripheral_;
    bool isConnectingTryPenFound_ = false;
    bool hasSweepTimer_ = false;
    std::map<std::string, platform::Timestamp> blocked_;
    // Pens whose next disconnection is not handled.
    std::set<std::string> silenced_;
    // Bluetooth identifier -> MAC, learned as pens connect.
    std::map<std::string, std::string> macByIdentifier_;
};

// The three notices of a starting attempt, and the three of an ended one.
Effects penConnectingStarted(const std::string& mac);
Effects penConnectingEnded();

// The alert of an attempt that Bluetooth off or missing ended.
inline constexpr const char* kBluetoothUnavailableAlert = "Dialog_bluetoothUnavailable";

} // namespace quorvel::app
