#pragma once

#include "gallery/WidgetTests.h"
#include "shell/window/Alerts.h"

#include <QStringList>

#include <functional>

namespace quorvel::bridge::fixture {

// The shell's modal alert as the bridge meets it: showAlert() keeps the main thread's events
// running, as QMessageBox::exec() does, until the test's `closeWhen` holds (at once by default).
class ModalAlerts final : public shell::Alerts {
public:
    QStringList shown;
    std::function<bool()> closeWhen = [] { return true; };

    void showAlert(const QString& message) override
    {
        shown.append(message);
        ::quorvel::test::processEventsUntil(closeWhen);
    }

    bool showChoiceAlert(const QString&, const QString&, const QString&) override { return false; }
    bool showConfirmAlert(const QString&) override { return false; }
    bool showSingleButtonAlert(const QString&, const QString&) override { return false; }
    void showSheetAlert(QWidget*, const QString&, const QString&) override {}
    void showSheetChoiceAlert(QWidget*, const QString&, const QString&, const QString&, QObject*,
                              std::function<void(bool)> answered) override
    {
        answered(false);
    }
    void showUserNotification(const QString&, const QString&, const QString&) override {}
    void closeDeliveredNotifications() override {}
};

} // namespace quorvel::bridge::fixture
