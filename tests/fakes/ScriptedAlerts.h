#pragma once

#include "shell/window/Alerts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace quorvel::fakes {

// Alerts for tests: records every alert and notification and answers the modal ones from a script
// (true = the first button), then with `defaultAnswer`. Nothing is shown, nothing blocks.
class ScriptedAlerts final : public shell::Alerts {
public:
    enum class Kind { choice, confirm, singleButton, plain, sheet, notification };
    struct Shown {
        Kind kind;
        QString title;  // the sheet alert's and the notification's
        QString message;
        QStringList buttons;
    };

    void answerNext(bool firstButton) { script_.push_back(firstButton); }
    bool defaultAnswer = true;
    // Sheet choice alerts stay open, without taking the script, until answerHeld().
    bool holdSheetChoices = false;
    // Answers the oldest held sheet choice while its context lives; false when none was held.
    bool answerHeld(bool firstButton);

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList messages() const;
    int closedNotifications() const { return closed_; }

    bool showChoiceAlert(const QString& message, const QString& firstButtonTitle,
                         const QString& secondButtonTitle) override;
    bool showConfirmAlert(const QString& message) override;
    bool showSingleButtonAlert(const QString& message, const QString& buttonTitle) override;
    void showAlert(const QString& message) override;
    void showSheetAlert(QWidget* window, const QString& title, const QString& message) override;
    // Recorded as a choice, answered at once unless held.
    void showSheetChoiceAlert(QWidget* window, const QString& message, const QString& firstButtonTitle,
                              const QString& secondButtonTitle, QObject* context,
                              std::function<void(bool)> answered) override;
    void showUserNotification(const QString& title, const QString& subtitle, const QString& body) override;
    void closeDeliveredNotifications() override { ++closed_; }

private:
    bool answer();

    struct Held {
        QPointer<QObject> context;
        std::function<void(bool)> answered;
    };

    std::deque<bool> script_;
    std::deque<Held> held_;
    std::vector<Shown> shown_;
    int closed_ = 0;
};

} // namespace quorvel::fakes
