/*
 * Turns the synchronisation state and the two dates kept in the user defaults into the settings
 * pane's state and error texts. texts() checks its cases in a fixed order and returns at the first
 * match. Dates are shown in the stored interface language, in the given time zone.
 */
#include "app/SyncStateDisplay.h"

#include "platform/UserDefaults.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"

#include <QDateTime>

#include <chrono>

namespace quorvel::app {
namespace {
namespace keys = shell::defaultsKey;

// For example, the localized text for the key, then " : ", then the formatted date.
QString labelled(std::string_view key, const QString& date)
{
    return shell::localized(key) + QStringLiteral(" : ") + date;
}
} // namespace

SyncStateDisplay::SyncStateDisplay(QLocale userLocale, QTimeZone timeZone, std::function<std::string()> errorReason)
    : userLocale_(std::move(userLocale)), timeZone_(std::move(timeZone)), errorReason_(std::move(errorReason))
{
}

QString SyncStateDisplay::dateText(platform::Timestamp date, shell::AppLanguageEnum language) const
{
    // The timestamp becomes milliseconds since the epoch and is placed in timeZone_, so the same
    // instant reads differently when the zone changes.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, timeZone_);
    // The calendar year ("yyyy"): a week-based year would read one year off around New Year.
    if (language == shell::AppLanguageEnum::English)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, QStringLiteral("MMM dd, yyyy hh:mm AP"));
    return userLocale_.toString(local, QStringLiteral("yyyy년 MM월 dd일 AP h:mm"));
}

SyncStateDisplay::Texts SyncStateDisplay::texts(const platform::UserDefaults& defaults) const
{
    const std::string state = defaults.stringForKey(keys::inkServerSynchronizeState).value_or(std::string());
    const auto success = defaults.dateForKey(keys::lastSynchronizedDate_Success);
    const auto failure = defaults.dateForKey(keys::lastSynchronizedDate_Fail);
    const auto language = shell::storedAppLanguage(defaults);

    // The order of the checks sets what wins. "running" beats any date. With "finished" and both
    // dates kept, the success date is shown. With no state and only a failure date, the failure
    // label is shown.
    if (state == "running")
        return {shell::localized("Setting_lastSync_Running"), {}};
    if (state == "error")
        return {{}, QString::fromStdString(errorReason_ ? errorReason_() : std::string())};
    if (success)
        return {labelled("Setting_lastSync_Success", dateText(*success, language)), {}};
    // A finished run whose time was not kept shows no time rather than a made-up one.
    if (state == "finished")
        return {shell::localized("Setting_lastSync_Success"), {}};
    // A failure is never shown as the last success.
    if (failure)
        return {labelled("Setting_lastSync_Fail", dateText(*failure, language)), {}};
    return {shell::localized("Setting_no_data_sync_history"), {}};
}

} // namespace quorvel::app
