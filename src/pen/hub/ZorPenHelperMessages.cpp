/*
 * Routes each message a pen's parser reports to the hub's closures. handlePenMessage first checks
 * that a controller exists and reports the connection type it was sent with. It then drops any
 * kind outside the authorisation exchange for a pen that isAuthorized rejects, and ends the
 * message when a required payload, fetched by type, is missing. Stored-stroke chunks take a second
 * path through keepOfflineData, which repeats both checks and returns the closure's answer. Low
 * battery and PEN_AUTHORIZED branch into helpers: one raises an alert and sound through the shell
 * on the main queue, the other calls authorize before its closure and then asks the pen's parser
 * for all notes.
 */
#include "pen/hub/ZorPenHelper.h"

#include "pen/hub/PenProfileHelper.h"
#include "platform/LocalizedFormat.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <string_view>

namespace quorvel::pen {
namespace {

using Kind = ZorPenMessage::Kind;

// Gives each kind its enumerator's spelling for traces. The switch has no default, so a value
// outside the enumeration falls through to "?".
std::string_view kindName(Kind kind)
{
    switch (kind) {
    case Kind::PEN_PASSWORD_REQUEST: return "PEN_PASSWORD_REQUEST";
    case Kind::PEN_SETTING_INFO: return "PEN_SETTING_INFO";
    case Kind::PEN_SETUP_SUCCESS: return "PEN_SETUP_SUCCESS";
    case Kind::PEN_SETUP_FAILURE: return "PEN_SETUP_FAILURE";
    case Kind::PASSWORD_SETUP_SUCCESS: return "PASSWORD_SETUP_SUCCESS";
    case Kind::PASSWORD_SETUP_FAILURE: return "PASSWORD_SETUP_FAILURE";
    case Kind::EVENT_LOW_BATTERY: return "EVENT_LOW_BATTERY";
    case Kind::EVENT_POWER_OFF: return "EVENT_POWER_OFF";
    case Kind::PEN_FW_UPGRADE_STATUS: return "PEN_FW_UPGRADE_STATUS";
    case Kind::OFFLINE_DATA_NOTE_LIST: return "OFFLINE_DATA_NOTE_LIST";
    case Kind::OFFLINE_DATA_PAGE_LIST: return "OFFLINE_DATA_PAGE_LIST";
    case Kind::OFFLINE_DATA_SEND_STATUS: return "OFFLINE_DATA_SEND_STATUS";
    case Kind::OFFLINE_DATA_SEND_SUCCESS: return "OFFLINE_DATA_SEND_SUCCESS";
    case Kind::PEN_PROFILE: return "PEN_PROFILE";
    case Kind::EVENT_DOT_ERROR: return "EVENT_DOT_ERROR";
    case Kind::PEN_AUTHORIZED: return "PEN_AUTHORIZED";
    case Kind::PEN_FW_UPGRADE_SUCCESS: return "PEN_FW_UPGRADE_SUCCESS";
    case Kind::PEN_FW_UPGRADE_FAILURE: return "PEN_FW_UPGRADE_FAILURE";
    case Kind::PEN_FW_UPGRADE_SUSPEND: return "PEN_FW_UPGRADE_SUSPEND";
    case Kind::OFFLINE_DATA_SEND_START: return "OFFLINE_DATA_SEND_START";
    case Kind::OFFLINE_DATA_SEND_FAILURE: return "OFFLINE_DATA_SEND_FAILURE";
    case Kind::PEN_CONNECTION_FAILURE_BTDUPLICATE: return "PEN_CONNECTION_FAILURE_BTDUPLICATE";
    }
    return "?";
}

void banner(std::string_view title)
{
    platform::trace("----------", title, "----------");
}

// What a pen may report before it is authorised: the exchange that authorises it.
bool passesBeforeAuthorization(Kind kind)
{
    // Seven kinds pass. Everything else, including low battery, power off and firmware progress,
    // is dropped for a pen not yet authorised.
    switch (kind) {
    case Kind::PEN_PASSWORD_REQUEST:
    case Kind::PEN_SETTING_INFO:
    case Kind::PEN_SETUP_SUCCESS:
    case Kind::PEN_SETUP_FAILURE:
    case Kind::PASSWORD_SETUP_SUCCESS:
    case Kind::PASSWORD_SETUP_FAILURE:
    case Kind::PEN_AUTHORIZED:
        return true;
    default:
        return false;
    }
}

std::string_view notPeripheralTrace(PenConnectingType type)
{
    return type == PenConnectingType::BT ? "penMessage controller is not PeripheralHelper... return"
                                         : "penMessage controller is not HIDDongleController... return";
}

} // namespace

void ZorPenHelper::handlePenMessage(const ZorPenMessage& message, PenConnectingType connectingType,
                                    const Controller& controller)
{
    // This is checked before authorisation. With no controller, or one whose own connectingType
    // differs from the type the parser reported, no closure runs.
    if (!controller || controller->connectingType() != connectingType) {
        platform::trace(notPeripheralTrace(connectingType));
        return;
    }
    const Kind kind = message.kind;
    // The kind test comes first, so the exchange that leads to PEN_AUTHORIZED is never blocked by
    // the authorisation it produces. Example: EVENT_LOW_BATTERY from an unauthorised pen stops
    // here, so there is neither an alert nor a timer restart.
    if (!passesBeforeAuthorization(kind) && !isAuthorized(controller)) {
        platform::trace("penMessage", kindName(kind), "of a pen that is not authorised... return");
        return;
    }
    // A payload that does not match its kind cannot come from the parser; drop it rather than guess.
    auto payload = [&]<typename T>(const T*& out) {
        // Sets the caller's pointer to the typed payload or to null and returns whether it was
        // found, so each case can bail out in one line.
        out = message.payloadIf<T>();
        if (!out)
            platform::trace("penMessage", kindName(kind), "without its payload... return");
        return out != nullptr;
    };

    switch (kind) {
    case Kind::PEN_PASSWORD_REQUEST: {
        banner(kindName(kind));
        const PenPasswordStruct* record = nullptr;
        if (!payload(record))
            return;
        passwordRetryCount_.store(record->retryCount);
        if (record->retryCount == 10)
            platform::trace("retry count = 10...");
        // Reports false to the closure without calling authorize or dropping anything, so the
        // hub's authorised list is left as it was.
        penAuthorizedDelegate(false, connectingType, controller);
        break;
    }
    case Kind::PEN_SETTING_INFO: {
        banner(kindName(kind));
        const PenSettingStruct* record = nullptr;
        if (!payload(record))
            return;
        maxPressure_.store(record->maxPressure);
        penSettingDelegate(*record);
        break;
    }
    case Kind::PEN_SETUP_SUCCESS: {
        banner(kindName(kind));
        // Setup kinds and power off treat their payload as optional: without one, only the banner
        // is traced.
        if (const auto* type = message.payloadIf<PenSetupType>())
            platform::trace("• SetupType: ", static_cast<int>(rawValue(*type)));
        break;
    }
    case Kind::PEN_SETUP_FAILURE: {
        banner(kindName(kind));
        if (const auto* code = message.payloadIf<ErrorCode>())
            platform::trace("• ErrorCode: ", static_cast<int>(rawValue(*code)));
        break;
    }
    case Kind::PASSWORD_SETUP_SUCCESS:
    case Kind::PASSWORD_SETUP_FAILURE:
        banner(kindName(kind));
        passwordChangeDelegate(kind == Kind::PASSWORD_SETUP_SUCCESS);
        break;
    case Kind::EVENT_LOW_BATTERY: {
        const int* level = nullptr;
        // Without an integer level, handleLowBattery is not called, so neither the timer
        // notification nor the alert happens.
        if (payload(level))
            handleLowBattery(*level);
        break;
    }
    case Kind::EVENT_POWER_OFF: {
        banner(kindName(kind));
        if (const auto* reason = message.payloadIf<PenPowerOffReason>())
            platform::trace("• Reason: ", static_cast<int>(rawValue(*reason)));
        break;
    }
    case Kind::PEN_FW_UPGRADE_STATUS:
    case Kind::OFFLINE_DATA_SEND_STATUS: {
        banner(kindName(kind));
        const float* percent = nullptr;
        if (!payload(percent))
            return;
        // One case serves both progress kinds; the kind alone picks the closure, firmware progress
        // or stored-data progress.
        if (kind == Kind::PEN_FW_UPGRADE_STATUS) {
            platform::trace("• Percentage: ", *percent);
            penFWUpgradePerDelegate(*percent);
        } else {
            platform::trace("•", *percent);
            offlinestatusDelegate(*percent);
        }
        break;
    }
    case Kind::OFFLINE_DATA_NOTE_LIST: {
        banner(kindName(kind));
        const OfflineNoteList* list = nullptr;
        if (!payload(list))
            return;
        platform::trace("• Notes: ", list->notes.size());
        // The MAC address comes from the controller, not from the message, so the closure learns
        // which pen holds these notes.
        offlinenoteDelegate(*list, controller->macAddress());
        break;
    }
    case Kind::OFFLINE_DATA_PAGE_LIST: {
        banner(kindName(kind));
        const OfflinePageList* list = nullptr;
        if (!payload(list))
            return;
        platform::trace("• Pages: ", list->page.size());
        offlinepageDelegate(*list, controller->macAddress());
        break;
    }
    case Kind::OFFLINE_DATA_SEND_SUCCESS: {
        // The parser hands chunks to keepOfflineData, which answers the pen; here nobody listens.
        const OffLineData* chunk = nullptr;
        if (payload(chunk))
            keepOfflineData(*chunk, connectingType, controller);
        break;
    }
    case Kind::PEN_PROFILE: {
        banner(kindName(kind));
        // A profile is handled only for a BT pen found through linkOf. For HID the link is never
        // looked up, and the BT text is traced.
        const auto link = connectingType == PenConnectingType::BT ? linkOf(controller) : std::nullopt;
        if (!link) {
            platform::trace(notPeripheralTrace(PenConnectingType::BT));
            return;
        }
        // profiles_ is dereferenced without a check and receives the whole message together with
        // the pen's link.
        profiles_->handlePenProfileMessage(*link, message);
        break;
    }
    case Kind::EVENT_DOT_ERROR:
        banner(kindName(kind));
        platform::trace("• ErrorDot: ");
        break;
    case Kind::PEN_AUTHORIZED:
        banner(kindName(kind));
        handleAuthorized(connectingType, controller);
        break;
    case Kind::PEN_FW_UPGRADE_SUCCESS:
        banner(kindName(kind));
        platform::trace("• Message: ", kindName(kind));
        fwUpdateSuccessDelegate(true);
        break;
    case Kind::PEN_FW_UPGRADE_FAILURE:
        banner(kindName(kind));
        platform::trace("• Message: ", kindName(kind));
        // The pen refused the image or could not take it: whoever waits for the end hears of it.
        if (const int* errorCode = message.payloadIf<int>()) {
            platform::trace("• Error code: ", *errorCode);
            fwUpdateStartErrorDelegate(*errorCode);
            break;
        }
        // With an integer payload the code breaks right after fwUpdateStartErrorDelegate, so
        // fwUpdateSuccessDelegate(false) runs only for a failure that carries no such code.
        fwUpdateSuccessDelegate(false);
        break;
    case Kind::PEN_FW_UPGRADE_SUSPEND:
        banner(kindName(kind));
        platform::trace("• Message: ", kindName(kind));
        break;
    case Kind::OFFLINE_DATA_SEND_START:
        banner(kindName(kind));
        break;
    case Kind::OFFLINE_DATA_SEND_FAILURE:
        banner("OffLineData OFFLINE_DATA_SEND_FAILURE");
        break;
    case Kind::PEN_CONNECTION_FAILURE_BTDUPLICATE:
        banner("Undefined MSG. needs implement");
        platform::trace("• Message: ", kindName(kind));
        break;
    }
}

bool ZorPenHelper::keepOfflineData(const OffLineData& data, PenConnectingType connectingType,
                                   const Controller& controller)
{
    // The parser calls this directly rather than through handlePenMessage, so the controller and
    // authorisation checks are repeated here.
    if (!controller || controller->connectingType() != connectingType) {
        platform::trace(notPeripheralTrace(connectingType));
        return false;
    }
    if (!isAuthorized(controller)) {
        platform::trace("penMessage OFFLINE_DATA_SEND_SUCCESS of a pen that is not authorised... return");
        return false;
    }
    banner(kindName(Kind::OFFLINE_DATA_SEND_SUCCESS));
    platform::trace("• OffData StrokeCount: ", data.strokeArray.size());
    // The slot answers with an empty optional when no closure is installed; value_or turns that
    // into false.
    const std::optional<bool> kept = offlinedataDelegate(data, controller->macAddress());
    if (!kept)
        platform::trace("No offline-data closure: the chunk is not kept");
    return kept.value_or(false);
}

void ZorPenHelper::handleLowBattery(int level)
{
    banner("Low Battery");
    platform::trace("• Battery Level: ", level);
    // Posted, when a centre was given, before the setting is read, so the battery timer restarts
    // even when the alert is switched off.
    if (notifications_)
        notifications_->post("restartBatteryLevelTimer");
    if (!defaults_->boolForKey("isBattryLevelNotiOn"))
        return;
    std::shared_ptr<PenHubShell> shell;
    {
        // The shell is copied under the mutex and used outside it. The copy captured by the lambda
        // keeps the shell alive until the main queue runs the alert.
        std::lock_guard lock(mutex_);
        shell = shell_;
    }
    if (!shell) {
        platform::trace("Low battery alert: no shell... return");
        return;
    }
    platform::postToMain([shell, level] {
        shell->showAlert(platform::formatWithInteger(shell->localizedString("Dialog_batteryLow"), level));
        shell->playSound(SoundEffect::lowBattery);
    });
}

void ZorPenHelper::handleAuthorized(PenConnectingType connectingType, const Controller& controller)
{
    // Before the closure runs, so the pen's first dots after it are not lost.
    authorize(controller);
    penAuthorizedDelegate(true, connectingType, controller);
    platform::trace(connectingType == PenConnectingType::BT ? "• penConnectingType is BT" : "• penConnectingType is HID");
    // authorize and penAuthorizedDelegate have already run by now, so a missing link or parser
    // skips only the version trace and the note request.
    const auto link = linkOf(controller);
    if (!link || !link->parser) {
        platform::trace(notPeripheralTrace(connectingType));
        return;
    }
    if (const auto versionInfo = link->parser->penVersionInfo())
        platform::trace("DeviceName: ", versionInfo->deviceName);
    link->parser->requestUsingAllNote();
}

} // namespace quorvel::pen
