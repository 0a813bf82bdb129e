/*
 * Keeps the bookkeeping of pen connection attempts: every event updates the coordinator's fields
 * and returns the effects for the caller to carry out in order, some wrapped in Later. An attempt
 * begins in tryConnectPen(), which records the pending MAC and starts the attempt timer.
 * discovered() connects that pen when it advertises as disconnected, or connects a registered pen
 * of the account unasked. didConnect() then either hands a supported transport to the hub or
 * rejects it. authorised() closes the attempt, while a timeout with no pen found counts a failure
 * against the MAC.
 */
#include "app/connection/ConnectionCoordinator.h"

#include "app/connection/AvailablePenList.h"
#include "pen/ble/PeripheralHelper.h"
#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::app {
using platform::trace;

Effects penConnectingStarted(const std::string& mac)
{
    // The "exists" notice carries the pending MAC under the key "connectingTryMac".
    return {post("startPenConnectingAnimation"), post("disablePenSearchButton"),
            effect::Post{"connectingTryPenIsExist", {{"connectingTryMac", mac}}}};
}

Effects penConnectingEnded()
{
    return {post("stopPenConnectingAnimation"), post("enablePenSearchButton"), post("connectingTryPenIsNotExist")};
}

ConnectionCoordinator::ConnectionCoordinator(std::string account, PenRecords& records,
                                             const platform::UserDefaults& defaults)
    : account_(std::move(account))
    , records_(records)
    , defaults_(defaults)
{
}

Effects ConnectionCoordinator::discovered(const pen::ble::PeripheralInfo& peripheral,
                                          const pen::ble::PenAdvertisementStruct& advertisement)
{
    const std::string& mac = advertisement.mac;
    // Devices that advertise no name are ignored without a trace.
    if (!peripheral.name)
        return {};
    // Without a MAC from its manufacturer data a device cannot be told apart from any other pen.
    if (!isPlainMac(mac)) {
        trace("discoveredPen: no MAC in the advertisement... return");
        return {};
    }
    // A block entry matches when its key occurs anywhere in the MAC, so a full twelve-digit key
    // blocks only that pen.
    if (std::any_of(blocked_.begin(), blocked_.end(),
                    [&](const auto& entry) { return mac.find(entry.first) != std::string::npos; }))
        return {};
    // Reports are handled a turn after the radio made them, so a pen whose connection was already
    // asked for may still advertise as disconnected: it is asked once.
    if (isConnectingTryPenFound_ && connectingTryMac_ == mac)
        return {};
    // Only the signed-in account's records count as registered.
    const bool isRegistered = records_.isPenExist(mac, account_);
    const bool isDisconnected = peripheral.state == pen::ble::PeripheralState::disconnected;
    Effects effects;
    // The pending pen is connected without new "started" notices, because tryConnectPen() already
    // posted them.
    if (isDisconnected && connectingTryMac_ == mac) {
        connectFound(peripheral, effects);
        return effects;
    }
    // Unless it is the pending pen, a device that is not disconnected, or not registered to the
    // account, is left alone.
    if (!isDisconnected || !isRegistered)
        return {};
    // A registered pen of the account: connected without being asked, replacing a pending attempt.
    connectingTryMac_ = mac;
    connectFound(peripheral, effects);
    // Here no command posted the "started" notices, so they are sent now.
    effects.push_back(effect::Later{penConnectingStarted(mac)});
    return effects;
}

void ConnectionCoordinator::connectFound(const pen::ble::PeripheralInfo& peripheral, Effects& effects)
{
    effects.push_back(effect::InstallAuthorisationHandler{});
    effects.push_back(effect::Connect{peripheral.identifier});
    // With this flag set, discovered() ignores further reports of the same MAC, and a timeout ends
    // the attempt without counting a failure.
    isConnectingTryPenFound_ = true;
    // While this flag is set, stopConnectingTimer() returns before it posts any alert.
    isConnecting_ = true;
    effects.push_back(effect::StopScan{});
}

Effects ConnectionCoordinator::registNewPen(const std::string& mac, pen::ble::CentralState bluetooth)
{
    // The scan is asked for even with Bluetooth gone: the central runs it when an adapter comes up.
    Effects effects{effect::BecomeCentralDelegate{}, effect::StartScan{}};
    for (Effect& effect : tryConnectPen(mac, bluetooth))
        effects.push_back(std::move(effect));
    return effects;
}

Effects ConnectionCoordinator::tryConnectPen(const std::string& mac, pen::ble::CentralState bluetooth)
{
    // A pending attempt is left alone; its own timeout tells why it failed.
    if (!connectingTryMac_ && pen::ble::isBluetoothUnavailable(bluetooth)) {
        trace("tryConnectPen: Bluetooth is off or missing... return");
        Effects ended{effect::Alert{kBluetoothUnavailableAlert}};
        for (Effect& effect : penConnectingEnded())
            ended.push_back(std::move(effect));
        return {effect::Later{std::move(ended)}};
    }
    // The "started" notices go out even while another pen's attempt is pending, but the fields
    // below change only when none is.
    Effects effects{effect::Later{penConnectingStarted(mac)}};
    isConnectingTryPenFound_ = false;
    if (connectingTryMac_) {
        trace("tryConnectPen: another pen is being connected... return");
        return effects;
    }
    unblock(mac, effects);
    connectingTryMac_ = mac;
    startReconnectTimer(effects);
    // An existing count is kept, so failures add up over attempts until authorised() erases them.
    retryCount_.try_emplace(mac, 0);
    return effects;
}

void ConnectionCoordinator::startReconnectTimer(Effects& effects)
{
    // Cleared here until connectFound() reports that the pen has been found and asked for.
    isConnecting_ = false;
    hasAttemptTimer_ = true;
    effects.push_back(effect::StartAttemptTimer{kAttemptTimeout});
}

Effects ConnectionCoordinator::attemptTimedOut(pen::ble::CentralState bluetooth)
{
    // The timer has already fired, so its flag is cleared first and stopConnectingTimer() does not
    // cancel it again.
    hasAttemptTimer_ = false;
    Effects effects;
    stopConnectingTimer(effects, bluetooth);
    return effects;
}

void ConnectionCoordinator::stopConnectingTimer(Effects& effects, pen::ble::CentralState bluetooth)
{
    const bool bluetoothGone = pen::ble::isBluetoothUnavailable(bluetooth);
    if (hasAttemptTimer_) {
        hasAttemptTimer_ = false;
        effects.push_back(effect::CancelAttemptTimer{});
    }
    if (isConnecting_)
        return;
    // With no pending MAC there is no pen to blame, and the alert is either the Bluetooth one or
    // the plain failure.
    if (!connectingTryMac_) {
        Effects ended{effect::Alert{bluetoothGone ? kBluetoothUnavailableAlert : "Dialog_connectionFail"}};
        for (Effect& effect : penConnectingEnded())
            ended.push_back(std::move(effect));
        effects.push_back(effect::Later{std::move(ended)});
        return;
    }
    // The pen was found and a connection asked for, so the attempt stays open and no failure is
    // counted.
    if (isConnectingTryPenFound_)
        return;
    if (bluetoothGone) {
        // Not the pen's fault: no failure is counted against it.
        effects.push_back(effect::Later{{effect::Alert{kBluetoothUnavailableAlert}}});
        connectingTryMac_.reset();
        effects.push_back(effect::Later{penConnectingEnded()});
        return;
    }
    // A MAC with no count starts at zero; its third timeout reaches 3 and shows the "over three
    // times" alert.
    const int failures = ++retryCount_[*connectingTryMac_];
    effects.push_back(effect::Later{
        {effect::Alert{failures >= 3 ? "Dialog_connectionFailedOverThreeTimes" : "Dialog_connectionFail"}}});
    connectingTryMac_.reset();
    effects.push_back(effect::Later{penConnectingEnded()});
}

Effects ConnectionCoordinator::didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport)
{
    Effects effects;
    // A pen that connected is proof of a working radio.
    stopConnectingTimer(effects, pen::ble::CentralState::poweredOn);
    // A null transport only stops the timer.
    if (!transport)
        return effects;
    const std::string mac = transport->macAddress();
    silenced_.erase(mac);
    const auto& peripheral = transport->peripheral();
    // A mapping is learned only when the transport has a peripheral and a non-empty MAC.
    if (peripheral && !mac.empty())
        macByIdentifier_[peripheral->identifier()] = mac;
    const auto name = peripheral ? peripheral->name() : std::nullopt;
    if (name && isAvailablePenName(*name)) {
        // The transport is kept so that authorised() can clear its MAC's failure count.
        connectingTryPeripheral_ = transport;
        effects.push_back(effect::RegisterWithHub{transport});
        return effects;
    }
    // A pen without a name is treated as one of a foreign name: nothing could tell it is ours.
    notSupported(transport, effects);
    return effects;
}

void ConnectionCoordinator::notSupported(const std::shared_ptr<pen::ble::PeripheralHelper>& transport,
                                         Effects& effects)
{
    // A rejected pen ends the attempt entirely, so the next report or command starts afresh.
    isConnectingTryPenFound_ = false;
    connectingTryMac_.reset();
    connectingTryPeripheral_.reset();
    if (const auto& peripheral = transport->peripheral())
        effects.push_back(effect::DisconnectPeripheral{peripheral->identifier()});
    effects.push_back(effect::Later{
        {effect::Alert{"Dialog_notSupportingPen"}, post("stopPenConnectingAnimation"), post("enablePenSearchButton")}});
}

Effects ConnectionCoordinator::didFailToConnect(const pen::ble::PeripheralInfo& peripheral)
{
    // Only the pending MAC is cleared; the retry count and the timer flags stay as they are.
    connectingTryMac_.reset();
    return {effect::DisconnectPeripheral{peripheral.identifier}};
}

Effects ConnectionCoordinator::authorised()
{
    // Failures are forgotten for the connected transport's MAC, which may differ from the pending
    // MAC.
    if (connectingTryPeripheral_)
        retryCount_.erase(connectingTryPeripheral_->macAddress());
    isConnectingTryPenFound_ = false;
    connectingTryMac_.reset();
    connectingTryPeripheral_.reset();
    return {};
}

void ConnectionCoordinator::silenceNextDisconnection(const std::string& mac)
{
    // A set, so marking the same pen twice still silences just one disconnection.
    silenced_.insert(mac);
}

void ConnectionCoordinator::unsilenceNextDisconnection(const std::string& mac)
{
    silenced_.erase(mac);
}

Effects ConnectionCoordinator::stop()
{
    Effects effects;
    // Cancel effects go out only for timers the flags say are running, and both flags are cleared
    // either way.
    if (hasAttemptTimer_)
        effects.push_back(effect::CancelAttemptTimer{});
    if (hasSweepTimer_)
        effects.push_back(effect::StopSweepTimer{});
    hasAttemptTimer_ = false;
    hasSweepTimer_ = false;
    effects.push_back(effect::ResignCentralDelegate{});
    return effects;
}

} // namespace quorvel::app
