/*
 * Two non-virtual shortcuts that pass the localized OK and Cancel titles to the virtual choice
 * alerts, so every implementation, fakes included, offers them.
 */
#include "shell/window/Alerts.h"

#include "shell/Localization.h"

namespace quorvel::shell {

bool Alerts::showOkCancelAlert(const QString& message)
{
    return showChoiceAlert(message, localized("Dialog_OK"), localized("Dialog_Cancel"));
}

void Alerts::showSheetOkCancelAlert(QWidget* window, const QString& message, QObject* context,
                                    std::function<void(bool)> answered)
{
    showSheetChoiceAlert(window, message, localized("Dialog_OK"), localized("Dialog_Cancel"), context,
                         std::move(answered));
}

} // namespace quorvel::shell
