#include "shell/window/Alerts.h"

#include "platform/Trace.h"
#include "shell/Localization.h"

#include <mutex>

namespace quorvel::shell {
namespace {

class QuietAlerts final : public Alerts {
public:
    bool showChoiceAlert(const QString& message, const QString&, const QString&) override { return quiet(message); }
    bool showConfirmAlert(const QString& message) override { return quiet(message); }
    bool showSingleButtonAlert(const QString& message, const QString&) override { return quiet(message); }
    void showAlert(const QString& message) override { quiet(message); }
    void showSheetAlert(QWidget*, const QString&, const QString& message) override { quiet(message); }
    void showSheetChoiceAlert(QWidget*, const QString& message, const QString&, const QString&, QObject*,
                              std::function<void(bool)> answered) override
    {
        answered(quiet(message));
    }
    void showUserNotification(const QString&, const QString&, const QString& body) override { quiet(body); }
    void closeDeliveredNotifications() override {}

private:
    static bool quiet(const QString& message)
    {
        platform::trace("alert without alerts installed:", message.toStdString());
        return false;
    }
};

struct InstalledAlerts {
    std::mutex mutex;
    std::shared_ptr<Alerts> alerts = std::make_shared<QuietAlerts>();
};

InstalledAlerts& installedAlerts()
{
    static InstalledAlerts state;
    return state;
}

} // namespace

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

Alerts& alerts()
{
    InstalledAlerts& state = installedAlerts();
    std::lock_guard lock(state.mutex);
    return *state.alerts;
}

void setAlerts(std::shared_ptr<Alerts> alerts)
{
    InstalledAlerts& state = installedAlerts();
    std::lock_guard lock(state.mutex);
    state.alerts = alerts ? std::move(alerts) : std::make_shared<QuietAlerts>();
}

} // namespace quorvel::shell
