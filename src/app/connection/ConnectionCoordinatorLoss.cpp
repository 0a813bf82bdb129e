// What a lost pen changes, the user's block on reconnecting a pen, and deregistration.
#include "app/connection/ConnectionCoordinator.h"

#include "platform/Trace.h"

namespace quorvel::app {
using platform::trace;

// A MAC learned for this identifier during the run wins over the stored records, which are asked
// only when nothing was learned; with neither, there is no MAC.
std::optional<std::string> ConnectionCoordinator::macOfPeripheral(const std::string& uuid)
{
    if (const auto learned = macByIdentifier_.find(uuid); learned != macByIdentifier_.end())
        return learned->second;
    return records_.getPenMac(uuid);
}

// The checks run in a fixed order: hub first, then the disconnect-all flag, then a pending
// silence, each able to end the step early. Only an unsilenced loss of a known peripheral reaches
// the sheets, the windows and a new scan.
Effects ConnectionCoordinator::didDisconnect(const std::optional<pen::ble::PeripheralInfo>& peripheral)
{
    Effects effects;
    const auto mac = peripheral ? macOfPeripheral(peripheral->identifier) : std::nullopt;
    // The hub hears of every loss, also of one the main view leaves alone.
    if (mac)
        effects.push_back(effect::EndHubAuthorisation{*mac});
    if (defaults_.boolForKey("isDisconnectAllPen"))
        return effects;
    // Erasing consumes the silence, so it covers exactly one disconnection of that MAC; the next
    // one is handled in full.
    if (mac && silenced_.erase(*mac) > 0) {
        trace("didDisconnect: released by the program itself... return");
        return effects;
    }
    if (defaults_.boolForKey("notiWhenDeviceConnected"))
        effects.push_back(effect::PlaySound{pen::SoundEffect::disconnected});
    // Without peripheral info the sound may still play, but no sheet, window or scan work follows.
    if (!peripheral)
        return effects;
    effects.push_back(effect::EndSheets{});
    // Deferred so the windows are read on the main queue's next turn, after EndSheets has already
    // run.
    effects.push_back(effect::Later{{effect::HandleDisconnectedPen{peripheral->identifier, mac}}});
    effects.push_back(effect::StartScan{});
    return effects;
}

// The loop stops at the first window with no content, so windows after it are never walked. The
// pending connection attempt is cleared only inside the loop, so it stays set when the list is
// empty or starts with such a window.
Effects ConnectionCoordinator::handleDisconnectedPen(const std::optional<std::string>& mac,
                                                     const std::vector<WindowState>& windows)
{
    Effects effects{post("stopPenConnectingAnimation"), post("enablePenSearchButton")};
    if (mac) {
        effects.push_back(effect::SetPenDisconnected{*mac});
        retryCount_.erase(*mac);
    }
    for (const WindowState& window : windows) {
        if (window.content == WindowState::Content::none)
            break;
        walkWindow(window, effects);
        connectingTryMac_.reset();
    }
    return effects;
}

// Only main-view windows react. A background window gets the alert before its panel refresh and
// records the event in the defaults; on an unlisted panel it gets only the alert and the flag. A
// key window refreshes before alerting, except on the pen-info panel, whose alert comes before the
// panel is replaced.
void ConnectionCoordinator::walkWindow(const WindowState& window, Effects& effects)
{
    if (window.content != WindowState::Content::mainView)
        return;
    const effect::Alert alert{"Dialog_disconnected"};
    if (!window.isKey) {
        // Minimised or behind another window: the user learns of it now and finds the panels current.
        effects.push_back(alert);
        if (window.rightPanel == kManagementPanel)
            effects.push_back(post("managementTableShouldReload"));
        else if (window.rightPanel == kPenInfoPanel)
            effects.push_back(effect::ShowManagementPanel{});
        else if (window.rightPanel == kTavoInfoPanel)
            effects.push_back(post("penListChanged"));
        effects.push_back(effect::SetFlag{"isDisconnectedWhenWindowMinimized", true});
        return;
    }
    if (window.rightPanel == kPenInfoPanel) {
        effects.push_back(alert);
        effects.push_back(effect::ShowManagementPanel{});
    } else if (window.rightPanel == kManagementPanel) {
        effects.push_back(post("managementTableShouldReload"));
        effects.push_back(alert);
    } else {
        effects.push_back(post("penListChanged"));
        effects.push_back(alert);
    }
}

// Calling again for the same MAC moves its deadline to now plus kAutoConnectBlock; the sweep timer
// is started only if none runs.
Effects ConnectionCoordinator::disconnectPenAndPreventAutoConnect(const std::string& mac, platform::Timestamp now)
{
    Effects effects;
    blocked_[mac] = now + kAutoConnectBlock;
    updatePreventAutoConnectTimer(effects);
    effects.push_back(effect::Later{
        {effect::CleanupPen{mac}, effect::SetPenDisconnected{mac}, post("managementTableShouldReload")}});
    return effects;
}

Effects ConnectionCoordinator::sweepPreventAutoConnectList(platform::Timestamp now)
{
    Effects effects;
    // A copy is iterated because entries are erased from the map itself. A deadline equal to now
    // counts as passed: until 10 and now 10 removes the entry.
    const auto entries = blocked_;
    for (const auto& [mac, until] : entries) {
        if (now < until)
            continue;
        blocked_.erase(mac);
        updatePreventAutoConnectTimer(effects);
    }
    return effects;
}

// Effects are emitted only on a change between empty and non-empty, so repeated calls add nothing.
// hasSweepTimer_ is what the driver checks before re-arming the sweep.
void ConnectionCoordinator::updatePreventAutoConnectTimer(Effects& effects)
{
    if (!blocked_.empty() && !hasSweepTimer_) {
        hasSweepTimer_ = true;
        effects.push_back(effect::StartSweepTimer{});
    } else if (blocked_.empty() && hasSweepTimer_) {
        hasSweepTimer_ = false;
        effects.push_back(effect::StopSweepTimer{});
    }
}

void ConnectionCoordinator::unblock(const std::string& mac, Effects& effects)
{
    if (blocked_.erase(mac) > 0)
        updatePreventAutoConnectTimer(effects);
}

// The block and the password go at once; the record deletion and the table reload wait for the
// next main-queue turn.
Effects ConnectionCoordinator::deregisterPen(const std::string& mac)
{
    // Refused without a word while a pen is being connected.
    if (connectingTryMac_)
        return {};
    Effects effects;
    unblock(mac, effects);
    effects.push_back(effect::RemovePassword{mac});
    effects.push_back(effect::Later{{effect::DeletePen{mac}, post("managementTableShouldReload")}});
    return effects;
}

} // namespace quorvel::app
