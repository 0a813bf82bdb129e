#include "app/connection/AuthorisationFlow.h"

#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::app {
namespace {
using pen::PenConnectingType;
using pen::PenSettingStruct;

bool isDongle(const effect::Controller& controller)
{
    return controller && controller->connectingType() == PenConnectingType::HID;
}

bool isUnlocked(const std::optional<PenSettingStruct>& setting)
{
    return setting && setting->lock == PenSettingStruct::Lock::UnLock;
}

// The settings of a pen in the hub; none when it is not there or has not answered yet.
std::optional<PenSettingStruct> settingsOf(const PenSettingsByMac& pensDict, std::string_view mac)
{
    const auto found = pensDict.find(mac);
    return found == pensDict.end() ? std::nullopt : found->second;
}

Effects endNotices()
{
    return {post("stopPenConnectingAnimation"), post("enablePenSearchButton")};
}

// The battery and storage warnings on the main window for the pen's last settings.
void warnings(const std::optional<PenSettingStruct>& setting, const AuthorisationState& state, Effects& effects)
{
    // A pen whose settings are unknown has told no level: nothing to warn of.
    if (setting && setting->charging != pen::OnOff::On && state.isBattryLevelNotiOn && setting->battLevel <= kLowLevel) {
        effects.push_back(effect::SheetAlert{"Dialog_batteryLow", setting->battLevel});
        effects.push_back(effect::PlaySound{pen::SoundEffect::lowBattery});
    }
    // A used share above 100 % leaves nothing free rather than more than everything.
    const int used = setting ? std::min<int>(setting->memoryUsed, 100) : 0;
    if (const int available = 100 - used; available <= kLowLevel)
        effects.push_back(effect::SheetAlert{"Dialog_storageLow", available});
}

void recordPen(const PendingPen& pen, const AuthorisationState& state, Effects& effects)
{
    if (!pen.isRegistered) {
        const std::string subName = pen.hasPeripheral && pen.name ? *pen.name : "ZorSmartPen";
        effects.push_back(effect::AddPen{pen.mac, subName, pen.hasPeripheral ? pen.identifier : ""});
    } else {
        effects.push_back(effect::SetPenConnected{pen.mac});
        if (!pen.viaDongle)
            effects.push_back(effect::ChangeUUIDString{pen.mac, pen.hasPeripheral ? pen.identifier : "UnKnownUUIDString"});
    }
    if (state.hasWindow)
        warnings(settingsOf(state.pensDict, pen.mac), state, effects);
    effects.push_back(post(state.rightPanel == kManagementPanel ? "managementTableShouldReload" : "penListChanged"));
    effects.push_back(effect::RequestProfile{pen.mac});
}

void connectedNotice(const AuthorisationState& state, Effects& effects)
{
    if (state.notiWhenDeviceConnected) {
        effects.push_back(effect::PlaySound{pen::SoundEffect::connected});
        effects.push_back(effect::Notify{"", "", "Dialog_connectionSuccess"});
    }
}

// A pen behind the dongle is recorded and told as a Bluetooth pen is; the dongle, not the scan,
// brought it, so the scan is left as it is.
Effects dongleAuthorised(const AuthorisationCallback& callback, const AuthorisationState& state)
{
    Effects effects;
    connectedNotice(state, effects);
    effects.push_back(post("stopPenConnectingAnimation"));
    if (state.pending)
        recordPen(*state.pending, state, effects);
    effects.push_back(effect::SetPenHover{callback.controller});
    return effects;
}

Effects bluetoothAuthorised(const AuthorisationState& state)
{
    Effects effects;
    connectedNotice(state, effects);
    for (Effect& notice : endNotices())
        effects.push_back(std::move(notice));
    std::vector<std::string> disconnected = state.disconnectedPens;
    if (state.pending) {
        recordPen(*state.pending, state, effects);
        // Its record is connected now.
        std::erase(disconnected, state.pending->mac);
    }
    effects.push_back(effect::Authorised{});
    effects.push_back(effect::StartScan{});
    effects.push_back(disconnected.empty() ? Effect{effect::StopScan{}} : Effect{effect::StartScan{}});
    return effects;
}

// A pen asks for its password: its stored one once, else the sheet; ten refusals end it.
Effects passwordRequested(const AuthorisationCallback& callback, const std::string& mac,
                          std::optional<std::string> storedPassword, const AuthorisationState& state)
{
    const int retryCount = callback.retryCount;
    if (retryCount == kResetRetryCount)
        return {effect::EndSheets{}, effect::Alert{"Dialog_passwordWrongInitPenData"}};
    // Sent once, at the pen's first request: a refused one is not sent again.
    if (storedPassword && retryCount < 1) {
        if (callback.type == PenConnectingType::HID)
            return {effect::SendPassword{PenConnectingType::HID, mac, callback.controller, *storedPassword}};
        if (state.pensDict.contains(mac))
            return {effect::SendPassword{PenConnectingType::BT, mac, nullptr, *storedPassword}};
        platform::trace("penAuthorizeControl: the pen is not in the hub... return");
        return {};
    }
    // The key goes, stored or refused: the sheet writes what the user types next.
    return {effect::RemovePassword{mac}, effect::PresentPasswordSheet{callback.type, callback.controller}};
}

} // namespace

std::optional<std::string> passwordKeyMac(const AuthorisationCallback& callback,
                                          const std::optional<std::string>& connectingTryMac)
{
    if (callback.type == PenConnectingType::BT)
        return connectingTryMac.value_or("");
    if (!isDongle(callback.controller))
        return std::nullopt;
    return callback.controller->macAddress();
}

Effects penAuthorizeControl(const AuthorisationCallback& callback, const AuthorisationState& state)
{
    const auto mac = passwordKeyMac(callback, state.connectingTryMac);
    if (!mac) {
        platform::trace("penAuthorizeControl: the controller is not a dongle... return");
        return {};
    }
    // A pen that reports itself unlocked loses its stored password, whatever the result.
    const auto setting = callback.type == PenConnectingType::HID ? callback.controller->penSetting()
                                                                  : settingsOf(state.pensDict, *mac);
    Effects effects;
    auto storedPassword = state.storedPassword;
    if (isUnlocked(setting)) {
        effects.push_back(effect::RemovePassword{*mac});
        storedPassword.reset();
    }
    Effects branch;
    if (callback.type == PenConnectingType::HID && callback.isAuthorized)
        branch = dongleAuthorised(callback, state);
    else if (callback.isAuthorized)
        branch = bluetoothAuthorised(state);
    else if (state.hasWindow)
        branch = passwordRequested(callback, *mac, std::move(storedPassword), state);
    for (Effect& effect : branch)
        effects.push_back(std::move(effect));
    return effects;
}

Effects handlePasswordSheetResponse(CoordinatorShell::SheetEnd end, pen::PenConnectingType type,
                                    const effect::Controller& controller, const std::optional<std::string>& sheetMac,
                                    const std::optional<std::string>& pendingMac, const PenSettingsByMac& pensDict)
{
    using End = CoordinatorShell::SheetEnd;
    const bool dongle = type == PenConnectingType::HID;
    Effects effects;
    switch (end) {
    case End::Continue:
    case End::Abort:
        break;
    case End::Stop:
        // The pen is let go here, so its coming disconnection is no news to the user; another
        // pen's still is.
        if (sheetMac) {
            if (dongle)
                effects.push_back(effect::DisconnectDonglePen{controller});
            else if (pensDict.contains(*sheetMac))
                effects.push_back(effect::CleanupPen{*sheetMac});
            effects.push_back(effect::SilenceNextDisconnection{*sheetMac});
        }
        break;
    case End::Cancel:
        if (dongle)
            effects.push_back(effect::DisconnectDonglePen{controller});
        else if (pendingMac && pensDict.contains(*pendingMac))
            effects.push_back(effect::CleanupPen{*pendingMac});
        break;
    case End::other:
        platform::trace("password sheet: undefined response");
        break;
    }
    effects.push_back(effect::Later{endNotices()});
    return effects;
}

} // namespace quorvel::app
