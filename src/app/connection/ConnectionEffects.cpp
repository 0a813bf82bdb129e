/*
 * Turns each coordinator effect into one readable line for the trace and for tests, keeping the
 * order of a list and folding a deferred batch into a single braced line by describing its members
 * recursively. Small helpers render sounds, connection types, controllers and notification info. A
 * password's text is never part of any line.
 */
#include "app/connection/ConnectionEffects.h"

#include "pen/ble/PeripheralHelper.h"
#include "platform/Overloaded.h"

#include <chrono>

namespace quorvel::app {
namespace {
// A value outside the three named sounds falls through the switch and reads as "?".
std::string soundName(pen::SoundEffect sound)
{
    switch (sound) {
    case pen::SoundEffect::connected: return "connected";
    case pen::SoundEffect::disconnected: return "disconnected";
    case pen::SoundEffect::lowBattery: return "lowBattery";
    }
    return "?";
}

// Every type other than BT prints as HID.
std::string typeName(pen::PenConnectingType type)
{
    return type == pen::PenConnectingType::BT ? "BT" : "HID";
}

// A null controller prints as "none".
std::string controllerText(const effect::Controller& controller)
{
    return controller ? controller->macAddress() : "none";
}

// An empty map gives an empty string, so a bare post has no braces. Values that are not strings
// print as "?": {a: "x", b: 2} gives " {a: x, b: ?}".
std::string userInfoText(const platform::ValueMap& userInfo)
{
    std::string text;
    for (const auto& [key, value] : userInfo) {
        text += text.empty() ? " {" : ", ";
        text += key + ": " + platform::valueAs<std::string>(value).value_or("?");
    }
    return text.empty() ? text : text + "}";
}
} // namespace

std::string describe(const Effect& effect)
{
    using namespace effect;
    // Every alternative needs its own lambda or the visit does not compile. Lambdas returning a
    // literal declare std::string, because all of them must return the same type.
    return std::visit(
        platform::Overloaded{
            [](const InstallAuthorisationHandler&) -> std::string { return "authorisation handler"; },
            [](const BecomeCentralDelegate&) -> std::string { return "central delegate"; },
            [](const ResignCentralDelegate&) -> std::string { return "no central delegate"; },
            [](const Connect& e) { return "connect " + e.peripheral; },
            [](const StartScan&) -> std::string { return "scan"; },
            [](const StopScan&) -> std::string { return "stop scan"; },
            [](const DisconnectPeripheral& e) { return "delayed cancel " + e.peripheral; },
            [](const RegisterWithHub& e) { return "register " + (e.transport ? e.transport->macAddress() : ""); },
            [](const CleanupPen& e) { return "cleanup " + e.mac; },
            [](const EndHubAuthorisation& e) { return "hub lost " + e.mac; },
            [](const Post& e) { return "post " + e.name + userInfoText(e.userInfo); },
            [](const Alert& e) { return "alert " + e.key; },
            [](const PlaySound& e) { return "sound " + soundName(e.sound); },
            [](const EndSheets&) -> std::string { return "end sheets"; },
            [](const SetPenDisconnected& e) { return "disconnected " + e.mac; },
            [](const DeletePen& e) { return "delete " + e.mac; },
            [](const RemovePassword& e) { return "remove password " + e.mac; },
            [](const SetFlag& e) { return "set " + e.key + (e.value ? " true" : " false"); },
            [](const ShowManagementPanel&) -> std::string { return "management panel"; },
            [](const StartAttemptTimer& e) {
                // The delay is truncated to whole seconds: 1500 ms prints "attempt timer 1 s".
                return "attempt timer " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(e.delay).count()) +
                       " s";
            },
            [](const CancelAttemptTimer&) -> std::string { return "no attempt timer"; },
            [](const StartSweepTimer&) -> std::string { return "sweep timer"; },
            [](const StopSweepTimer&) -> std::string { return "no sweep timer"; },
            [](const HandleDisconnectedPen& e) { return "handle disconnection " + e.uuid; },
            [](const Notify& e) {
                // A body shown without localising is marked "as is" after the closing brace.
                return "notify {" + e.title + "|" + e.subtitle + "|" + e.body + (e.localizeBody ? "}" : "} as is");
            },
            [](const SheetAlert& e) { return "sheet alert " + e.key + " " + std::to_string(e.value); },
            [](const AddPen& e) { return "add pen " + e.mac + " \"" + e.subName + "\" \"" + e.uuid + "\""; },
            [](const SetPenConnected& e) { return "connected " + e.mac; },
            [](const ChangeUUIDString& e) { return "uuid " + e.mac + " \"" + e.uuid + "\""; },
            [](const Authorised&) -> std::string { return "authorised"; },
            [](const RequestProfile& e) { return "profile " + e.mac; },
            // Never the password itself: these lines go to the trace.
            [](const SendPassword& e) {
                // A Bluetooth pen is named by its MAC, a dongle pen by its controller's MAC, or
                // "none" without a controller.
                return "send password " + typeName(e.type) + " " +
                       (e.type == pen::PenConnectingType::BT ? e.mac : controllerText(e.controller));
            },
            [](const SetPenHover& e) { return "hover on " + controllerText(e.controller); },
            [](const DisconnectDonglePen& e) { return "dongle disconnect " + controllerText(e.controller); },
            [](const PresentPasswordSheet& e) {
                return "password sheet " + typeName(e.type) + " " + controllerText(e.controller);
            },
            [](const SilenceNextDisconnection& e) { return "silence " + e.mac; },
            [](const Later& e) {
                std::string text = "later {";
                // Nested batches describe themselves recursively: a batch of CleanupPen X and a
                // reload post reads "later { cleanup X; post managementTableShouldReload; }".
                for (const Effect& inner : e.effects)
                    text += " " + describe(inner) + ";";
                return text + " }";
            },
        },
        effect);
}

// One line per top-level effect, in order; a Later batch yields a single line however many effects
// it holds.
std::vector<std::string> describe(const Effects& effects)
{
    std::vector<std::string> lines;
    lines.reserve(effects.size());
    for (const Effect& effect : effects)
        lines.push_back(describe(effect));
    return lines;
}

} // namespace quorvel::app
