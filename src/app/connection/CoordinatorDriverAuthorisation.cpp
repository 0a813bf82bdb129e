// The driver's half of pen authorisation: the hub's closure, what the main thread reads for the
// flow, and the password sheet it presents.
#include "app/connection/CoordinatorDriver.h"

#include "pen/ble/PeripheralHelper.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace quorvel::app {

void CoordinatorDriver::installAuthorisationHandler()
{
    // The closure lives in the hub, so the hub outlives every call of it. On the pen's parsing queue
    // it only takes the hub's retry count for this request; all else is read on the main thread.
    pen::ZorPenHelper* hub = &services_.hub;
    services_.hub.penAuthorizedDelegate.set(
        [weak = weak_from_this(), hub](bool isAuthorized, pen::PenConnectingType type,
                                       const pen::ZorPenHelper::Controller& controller) {
            AuthorisationCallback callback{isAuthorized, type, controller, hub->passwordRetryCount()};
            platform::postToMain([weak, callback = std::move(callback)] {
                if (const auto driver = weak.lock())
                    driver->authorisationResult(callback);
            });
        });
}

void CoordinatorDriver::authorisationResult(const AuthorisationCallback& callback)
{
    run(penAuthorizeControl(callback, authorisationState(callback)));
}

PenSettingsByMac CoordinatorDriver::pensDict() const
{
    PenSettingsByMac pens;
    for (const auto& [mac, link] : services_.hub.pensDict())
        pens.emplace(mac, link.transport ? link.transport->penSetting() : std::nullopt);
    return pens;
}

AuthorisationState CoordinatorDriver::authorisationState(const AuthorisationCallback& callback)
{
    const std::string& account = coordinator_.account();
    AuthorisationState state;
    state.connectingTryMac = coordinator_.connectingTryMac();
    state.pensDict = pensDict();
    state.hasWindow = services_.shell.hasWindow();
    if (!callback.isAuthorized) {
        if (const auto mac = passwordKeyMac(callback, state.connectingTryMac))
            state.storedPassword = services_.shell.storedPassword(account, *mac);
        return state;
    }
    if (callback.type == pen::PenConnectingType::HID) {
        if (callback.controller && !callback.controller->macAddress().empty()) {
            PendingPen pending;
            pending.mac = callback.controller->macAddress();
            pending.viaDongle = true;
            pending.isRegistered = services_.records.isPenExist(pending.mac, account);
            state.pending = std::move(pending);
        }
    } else if (const auto& transport = coordinator_.connectingTryPeripheral()) {
        PendingPen pending;
        pending.mac = transport->macAddress();
        if (const auto& peripheral = transport->peripheral()) {
            pending.hasPeripheral = true;
            pending.name = peripheral->name();
            pending.identifier = peripheral->identifier();
        }
        pending.isRegistered = services_.records.isPenExist(pending.mac, account);
        state.pending = std::move(pending);
    }
    state.rightPanel = services_.shell.rightPanelKind();
    state.disconnectedPens = services_.records.getDisconnectedPenMacList(account);
    state.notiWhenDeviceConnected = services_.defaults.boolForKey("notiWhenDeviceConnected");
    state.isBattryLevelNotiOn = services_.defaults.boolForKey("isBattryLevelNotiOn");
    return state;
}

void CoordinatorDriver::presentPasswordSheet(const effect::PresentPasswordSheet& sheet)
{
    const auto mac = services_.shell.presentPasswordSheet(
        sheet.type, sheet.controller,
        [weak = weak_from_this(), type = sheet.type, controller = sheet.controller](
            CoordinatorShell::SheetEnd end, const std::optional<std::string>& sheetMac) {
            if (const auto driver = weak.lock())
                driver->passwordSheetEnded(end, type, controller, sheetMac);
        });
    // The sheet's pen was perhaps let go by an earlier sheet: its next loss is news again.
    if (mac)
        coordinator_.unsilenceNextDisconnection(*mac);
}

void CoordinatorDriver::passwordSheetEnded(CoordinatorShell::SheetEnd end, pen::PenConnectingType type,
                                           const pen::ZorPenHelper::Controller& controller,
                                           const std::optional<std::string>& sheetMac)
{
    run(handlePasswordSheetResponse(end, type, controller, sheetMac, coordinator_.connectingTryMac(), pensDict()));
}

} // namespace quorvel::app
