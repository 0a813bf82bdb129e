/*
 * Each show call appends a Shown record, and the modal ones then take answer(), which pops the
 * oldest scripted reply and falls back to defaultAnswer once the script is empty. Sheet choices
 * either go through that same path at once or, when held, are recorded and queued with their
 * callback for answerHeld().
 */
#include "fakes/ScriptedAlerts.h"

#include "shell/Localization.h"

namespace quorvel::fakes {

QStringList ScriptedAlerts::messages() const
{
    QStringList all;
    for (const Shown& alert : shown_)
        all.append(alert.message);
    return all;
}

bool ScriptedAlerts::answer()
{
    if (script_.empty())
        return defaultAnswer;
    const bool next = script_.front();
    script_.pop_front();
    return next;
}

bool ScriptedAlerts::showChoiceAlert(const QString& message, const QString& firstButtonTitle,
                                     const QString& secondButtonTitle)
{
    shown_.push_back({Kind::choice, {}, message, {firstButtonTitle, secondButtonTitle}});
    return answer();
}

bool ScriptedAlerts::showConfirmAlert(const QString& message)
{
    shown_.push_back({Kind::confirm, {}, message, {shell::localized("Dialog_OK")}});
    return answer();
}

bool ScriptedAlerts::showSingleButtonAlert(const QString& message, const QString& buttonTitle)
{
    shown_.push_back({Kind::singleButton, {}, message, {buttonTitle}});
    return answer();
}

void ScriptedAlerts::showAlert(const QString& message)
{
    shown_.push_back({Kind::plain, {}, message, {shell::localized("Dialog_OK")}});
    // The result is dropped but a scripted answer is still taken, so a script must count plain
    // alerts too.
    answer();
}

void ScriptedAlerts::showSheetAlert(QWidget*, const QString& title, const QString& message)
{
    // Unlike showAlert, a sheet alert takes nothing from the script.
    shown_.push_back({Kind::sheet, title, message, {shell::localized("Dialog_OK")}});
}

void ScriptedAlerts::showSheetChoiceAlert(QWidget*, const QString& message, const QString& firstButtonTitle,
                                          const QString& secondButtonTitle, QObject* context,
                                          std::function<void(bool)> answered)
{
    if (!holdSheetChoices) {
        answered(showChoiceAlert(message, firstButtonTitle, secondButtonTitle));
        return;
    }
    shown_.push_back({Kind::choice, {}, message, {firstButtonTitle, secondButtonTitle}});
    held_.push_back({context, std::move(answered)});
}

bool ScriptedAlerts::answerHeld(bool firstButton)
{
    if (held_.empty())
        return false;
    // Popped before the callback runs, so a callback that holds another question queues it behind
    // the rest.
    const Held question = std::move(held_.front());
    held_.pop_front();
    // A destroyed context leaves the QPointer null: the callback is skipped, yet the question
    // still counts as answered.
    if (question.context)
        question.answered(firstButton);
    return true;
}

void ScriptedAlerts::showUserNotification(const QString& title, const QString& subtitle, const QString& body)
{
    shown_.push_back({Kind::notification, title, subtitle.isEmpty() ? body : subtitle + '\n' + body, {}});
}

} // namespace quorvel::fakes
