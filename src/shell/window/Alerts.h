#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace quorvel::shell {

// What the program says to the user: the product alerts, the sheet alert and desktop notifications.
// Main thread. The program makes one QtAlerts and hands it to each part that tells the user something;
// tests hand a scripted fake (tests/fakes/ScriptedAlerts.h).
class Alerts {
public:
    virtual ~Alerts() = default;

    // Modal product alerts: "Quorvel" above the message, a warning icon, the program raised first.
    // They return when the user has chosen a button: true for the first one.
    virtual bool showChoiceAlert(const QString& message, const QString& firstButtonTitle,
                                 const QString& secondButtonTitle) = 0;
    bool showOkCancelAlert(const QString& message);  // the choice alert with "Dialog_OK" and "Dialog_Cancel"
    virtual bool showConfirmAlert(const QString& message) = 0;  // one button, "Dialog_OK"
    virtual bool showSingleButtonAlert(const QString& message, const QString& buttonTitle) = 0;
    virtual void showAlert(const QString& message) = 0;  // one button, "Dialog_OK"
    // Window-modal on `window` with the caller's title; returns at once and does not raise the program.
    virtual void showSheetAlert(QWidget* window, const QString& title, const QString& message) = 0;
    // The choice alert window-modal on `window`'s window: it returns at once, and `answered` runs once
    // with the user's choice (true for the first button) while `context` lives.
    virtual void showSheetChoiceAlert(QWidget* window, const QString& message, const QString& firstButtonTitle,
                                      const QString& secondButtonTitle, QObject* context,
                                      std::function<void(bool)> answered) = 0;
    void showSheetOkCancelAlert(QWidget* window, const QString& message, QObject* context,
                                std::function<void(bool)> answered);  // with "Dialog_OK" and "Dialog_Cancel"

    // A desktop notification (title "Quorvel" when empty), without sound.
    virtual void showUserNotification(const QString& title, const QString& subtitle, const QString& body) = 0;
    // Takes the program's notifications off the desktop, at quit.
    virtual void closeDeliveredNotifications() = 0;
};

} // namespace quorvel::shell
