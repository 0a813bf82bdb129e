#pragma once

#include "app/connection/ConnectionEffects.h"
#include "app/connection/CoordinatorPorts.h"
#include "pen/wire/AnswerRecords.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the program does when a pen tells its authorisation: an unlocked pen is recorded as connected
// with its notices and warnings, a locked one gets its stored password once or the password sheet,
// and ten wrong passwords end with the reset alert. Plain decisions over values read on the main
// thread, answered as effects for the coordinator's driver to carry out in order.
namespace quorvel::app {

// One call of the pen hub's authorisation closure, as the pen's parsing queue saw it.
struct AuthorisationCallback {
    bool isAuthorized = false;
    pen::PenConnectingType type = pen::PenConnectingType::BT;
    effect::Controller controller;
    // The hub's passwordRetryCount when the closure ran.
    int retryCount = 0;
};

// The coordinator's pending transport, or the dongle of an authorised dongle pen.
struct PendingPen {
    std::string mac;
    // Whether the transport has a Bluetooth device, and that device's name and identifier.
    bool hasPeripheral = false;
    std::optional<std::string> name;
    std::string identifier;
    // Whether the account has a record of the pen.
    bool isRegistered = false;
    // A pen behind the dongle: the Bluetooth identifier of its record stays as it is.
    bool viaDongle = false;
};

// The hub's pens by MAC with their last settings (none before the first answer).
using PenSettingsByMac = std::map<std::string, std::optional<pen::PenSettingStruct>, std::less<>>;

// What the authorisation reads on the main thread when it handles a callback.
struct AuthorisationState {
    std::optional<std::string> connectingTryMac;
    std::optional<PendingPen> pending;
    PenSettingsByMac pensDict;
    // The password stored under the key of passwordKeyMac().
    std::optional<std::string> storedPassword;
    bool hasWindow = false;
    std::string rightPanel;
    // The account's pens whose records are not connected, before this callback changes any.
    std::vector<std::string> disconnectedPens;
    bool notiWhenDeviceConnected = false;
    bool isBattryLevelNotiOn = false;
};

inline constexpr int kResetRetryCount = 10;
inline constexpr int kLowLevel = 30;

// The MAC of the pen password key a callback concerns: a Bluetooth pen's pending MAC ("" without
// one), a dongle's pen; none for a dongle callback without a dongle.
std::optional<std::string> passwordKeyMac(const AuthorisationCallback& callback,
                                          const std::optional<std::string>& connectingTryMac);

// The main-thread handling of one callback: an unlocked pen's key goes first, then the branch of
// its connecting type and result.
Effects penAuthorizeControl(const AuthorisationCallback& callback, const AuthorisationState& state);

// A password sheet's ending. `sheetMac` is the MAC the sheet asked for, `pendingMac` the
// coordinator's, `controller` the pen's (the dongle, for a dongle sheet).
Effects handlePasswordSheetResponse(CoordinatorShell::SheetEnd end, pen::PenConnectingType type,
                                    const effect::Controller& controller, const std::optional<std::string>& sheetMac,
                                    const std::optional<std::string>& pendingMac, const PenSettingsByMac& pensDict);

} // namespace quorvel::app
