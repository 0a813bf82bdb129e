/*
 * Declares the Qt implementation of the Alerts interface; its only state is the optional
 * notification service it forwards to.
 */
#pragma once

#include "shell/window/Alerts.h"

#include <memory>

namespace quorvel::shell {

class DesktopNotifications;

// The alerts on QMessageBox and the notifications on the desktop's notification service.
class QtAlerts final : public Alerts {
public:
    // A null notifications pointer is allowed; the notification methods then do nothing.
    explicit QtAlerts(std::shared_ptr<DesktopNotifications> notifications);

    // Blocks until the box closes; true only when the first button was clicked.
    bool showChoiceAlert(const QString& message, const QString& firstButtonTitle,
                         const QString& secondButtonTitle) override;
    bool showConfirmAlert(const QString& message) override;
    bool showSingleButtonAlert(const QString& message, const QString& buttonTitle) override;
    void showAlert(const QString& message) override;
    void showSheetAlert(QWidget* window, const QString& title, const QString& message) override;
    // Returns at once; answered gets the same first-button flag when the sheet finishes, as long
    // as context lives.
    void showSheetChoiceAlert(QWidget* window, const QString& message, const QString& firstButtonTitle,
                              const QString& secondButtonTitle, QObject* context,
                              std::function<void(bool)> answered) override;
    void showUserNotification(const QString& title, const QString& subtitle, const QString& body) override;
    void closeDeliveredNotifications() override;

private:
    std::shared_ptr<DesktopNotifications> notifications_;
};

} // namespace quorvel::shell
