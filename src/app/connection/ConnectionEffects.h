#pragma once

#include "pen/hub/PenHubShell.h"
#include "pen/parser/PenTransport.h"
#include "platform/Clock.h"
#include "platform/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::pen::ble {
class PeripheralHelper;
}

// What the connection coordinator asks the program to do. The coordinator only decides; its
// driver carries each effect out, in the order given, on the main thread.
namespace quorvel::app::effect {

// The pen hub's authorisation closure becomes the main view's.
struct InstallAuthorisationHandler {};
// The central's reports come to the main view (again).
struct BecomeCentralDelegate {};
struct ResignCentralDelegate {};
struct Connect {
    std::string peripheral;
};
// A scan without a stop timer.
struct StartScan {};
struct StopScan {};
// The central's delayed cancel of that device's connection.
struct DisconnectPeripheral {
    std::string peripheral;
};
struct RegisterWithHub {
    std::shared_ptr<pen::ble::PeripheralHelper> transport;
};
// The hub's transport of the pen switches its notifications off and ends its connection.
struct CleanupPen {
    std::string mac;
};
// The pen's link is down: the hub ends its authorisation.
struct EndHubAuthorisation {
    std::string mac;
};
struct Post {
    std::string name;
    platform::ValueMap userInfo;
};
// The product alert with the localised text of a key.
struct Alert {
    std::string key;
};
struct PlaySound {
    pen::SoundEffect sound;
};
// Every attached sheet but the import sheet ends with Stop.
struct EndSheets {};
struct SetPenDisconnected {
    std::string mac;
};
struct DeletePen {
    std::string mac;
};
// The pen's stored password goes.
struct RemovePassword {
    std::string mac;
};
struct SetFlag {
    std::string key;
    bool value = false;
};
// The main view's right panel becomes a new management panel.
struct ShowManagementPanel {};
// The one-shot timeout of a connection attempt; a new one replaces the pending one.
struct StartAttemptTimer {
    platform::Duration delay{};
};
struct CancelAttemptTimer {};
// The repeating one-second sweep of the auto-connect block list.
struct StartSweepTimer {};
struct StopSweepTimer {};
// The main-thread half of a disconnection, which looks at the windows as they are then.
struct HandleDisconnectedPen {
    std::string uuid;
    std::optional<std::string> mac;
};

// A pen's controller as the pen hub hands it over: its Bluetooth transport or its dongle.
using Controller = std::shared_ptr<pen::PenTransport>;

// A desktop notification; the body is a key to localise unless `localizeBody` is false.
struct Notify {
    std::string title;
    std::string subtitle;
    std::string body;
    bool localizeBody = true;
};
// The alert titled "Quorvel" as a sheet on the main window: the localised key with one integer.
struct SheetAlert {
    std::string key;
    int value = 0;
};
// The account's records of a pen.
struct AddPen {
    std::string mac;
    std::string subName;
    std::string uuid;
};
struct SetPenConnected {
    std::string mac;
};
struct ChangeUUIDString {
    std::string mac;
    std::string uuid;
};
// The pending pen is authorised: its attempt ends and its connection failures are forgotten.
struct Authorised {};
// The pen is asked for the program's profile.
struct RequestProfile {
    std::string mac;
};
// The password goes to the pen's parser: a Bluetooth pen's by its MAC in the hub, a dongle pen's by
// its controller.
struct SendPassword {
    pen::PenConnectingType type = pen::PenConnectingType::BT;
    std::string mac;
    Controller controller;
    std::string password;
};
// The dongle's pen reports hover dots.
struct SetPenHover {
    Controller controller;
};
// The dongle lets its pen go.
struct DisconnectDonglePen {
    Controller controller;
};
// The password sheet for this pen on the main window; its ending comes back to the flow.
struct PresentPasswordSheet {
    pen::PenConnectingType type = pen::PenConnectingType::BT;
    Controller controller;
};
// The pen's next disconnection is the program's own doing.
struct SilenceNextDisconnection {
    std::string mac;
};
struct Later;

} // namespace quorvel::app::effect

namespace quorvel::app {

using Effect = std::variant<effect::InstallAuthorisationHandler, effect::BecomeCentralDelegate,
                            effect::ResignCentralDelegate, effect::Connect, effect::StartScan, effect::StopScan,
                            effect::DisconnectPeripheral, effect::RegisterWithHub, effect::CleanupPen,
                            effect::EndHubAuthorisation, effect::Post, effect::Alert, effect::PlaySound,
                            effect::EndSheets, effect::SetPenDisconnected, effect::DeletePen, effect::RemovePassword,
                            effect::SetFlag, effect::ShowManagementPanel, effect::StartAttemptTimer,
                            effect::CancelAttemptTimer, effect::StartSweepTimer, effect::StopSweepTimer,
                            effect::HandleDisconnectedPen, effect::Notify, effect::SheetAlert, effect::AddPen,
                            effect::SetPenConnected, effect::ChangeUUIDString, effect::Authorised,
                            effect::RequestProfile, effect::SendPassword, effect::SetPenHover,
                            effect::DisconnectDonglePen, effect::PresentPasswordSheet,
                            effect::SilenceNextDisconnection, effect::Later>;
using Effects = std::vector<Effect>;

// A notification without user info.
inline effect::Post post(std::string_view name)
{
    return {std::string(name), {}};
}

// One line per effect ("post penListChanged", "later { alert Dialog_disconnected }"), for the trace and for tests.
std::string describe(const Effect& effect);
std::vector<std::string> describe(const Effects& effects);

} // namespace quorvel::app

namespace quorvel::app::effect {
// Effects queued on the main queue, to run on its next turn in this order: views see them after
// the step that queued them, as the program has always ordered its notices.
struct Later {
    Effects effects;
};
} // namespace quorvel::app::effect

