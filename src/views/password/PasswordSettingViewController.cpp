/*
 * Runs the password change sheet for one pen. Each user action and each pen event goes to flow_,
 * and apply() carries out the PasswordSettingEffects it returns in a fixed order: texts, entry,
 * alert, request, wait, storage and ending. send() installs the hub's password-change handler and
 * a timer for the answer. Both reach the sheet only through a weak pointer to alive_, so an answer
 * or a timeout that arrives after the sheet is gone does nothing. sheetEnded() runs on the ended
 * signal and from the destructor; it cancels the timer and clears the handler if this sheet set
 * it.
 */
#include "views/password/PasswordSettingViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "views/EntrySheetLayout.h"
#include "views/password/PasswordInput.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace quorvel::views {

// The account is read once here, and every credential key this sheet builds combines it with the
// MAC. alive_ holds a pointer to this; the callbacks below keep only weak copies of it.
PasswordSettingViewController::PasswordSettingViewController(PasswordSettingServices services, QWidget* presenter)
    : shell::Sheet(presenter, QString::fromLatin1(identifier))
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<PasswordSettingViewController*>(this))
{
    buildViews();
    // Cleanup runs as soon as the sheet ends, not only at destruction, so a closed sheet stops
    // waiting for the pen at once.
    connect(this, &shell::Sheet::ended, this, &PasswordSettingViewController::sheetEnded);
    // A pen that the change authorises again reports only a trace while this sheet is open, and
    // after it until the main view takes its handler back.
    services_.hub.penAuthorizedDelegate.set([](bool authorized, pen::PenConnectingType, const pen::ZorPenHelper::Controller&) {
        platform::trace(authorized ? "PasswordSettingViewController: pen authorised"
                                   : "PasswordSettingViewController: pen not authorised");
    });
}

PasswordSettingViewController::~PasswordSettingViewController()
{
    // Expiring the weak pointers first means a posted answer or a timer that runs during the rest
    // of destruction finds no sheet.
    alive_.reset();
    // Deleted without having ended (its presenter went first): the wait ends all the same.
    sheetEnded();
}

void PasswordSettingViewController::buildViews()
{
    const EntrySheetViews views = buildEntrySheet(*this);
    headingTextField_ = views.heading;
    passwordSettingTitleTextField_ = views.prompt;
    passwordSettingTitleTextField_->setObjectName(QStringLiteral("passwordSettingTitleTextField"));
    passwordSettingSecureTextField_ = views.entry;
    passwordSettingSecureTextField_->setObjectName(QStringLiteral("passwordSettingSecureTextField"));
    passwordSettingSecureTextField_->setEchoMode(QLineEdit::Password);
    passwordSettingInfoTextField_ = views.message;
    passwordSettingInfoTextField_->setObjectName(QStringLiteral("passwordSettingInfoTextField"));
    closeButton_ = views.closeButton;
    confirmButton_ = views.confirmButton;
    connect(closeButton_, &QPushButton::clicked, this, &PasswordSettingViewController::closeButtonAction);
    connect(confirmButton_, &QPushButton::clicked, this, &PasswordSettingViewController::passwordSettingConfirmButtonAction);
    connect(passwordSettingSecureTextField_, &QLineEdit::textEdited, this,
            &PasswordSettingViewController::controlTextDidChange);
    passwordSettingSecureTextField_->installEventFilter(this);
    retranslate();
}

// The prompt and message are kept as keys rather than texts, so a language change re-localises
// whatever the current phase shows.
void PasswordSettingViewController::retranslate()
{
    setWindowTitle(shell::localized("PasswordSetting_title"));
    headingTextField_->setText(shell::localized("PasswordSetting_title"));
    passwordSettingTitleTextField_->setText(shell::localized(titleKey_));
    passwordSettingInfoTextField_->setText(messageKey_ ? shell::localized(*messageKey_) : QString());
    closeButton_->setText(shell::localized("PasswordSetting_close"));
    confirmButton_->setText(shell::localized("PasswordSetting_confirm"));
}

void PasswordSettingViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    shell::Sheet::changeEvent(event);
}

void PasswordSettingViewController::showEvent(QShowEvent* event)
{
    shell::Sheet::showEvent(event);
    // Focus moves only when the program shows the sheet, not when the window system merely
    // re-exposes it.
    if (!event->spontaneous())
        passwordSettingSecureTextField_->setFocus();
}

void PasswordSettingViewController::setPasswordSettingRequestMac(const QString& mac)
{
    passwordSettingRequestMac_ = mac.toStdString();
    std::optional<std::string> stored;
    // With no MAC nothing is read, and the flow opens as if no password were kept.
    if (!passwordSettingRequestMac_.empty())
        stored = services_.credentials.read(shell::penPasswordKey(lastLoginAccount_, passwordSettingRequestMac_));
    apply(flow_.open(passwordSettingRequestMac_, stored));
}

void PasswordSettingViewController::controlTextDidChange()
{
    // Any edit clears the message left by the last step, so retranslate() will not bring it back
    // either.
    messageKey_.reset();
    passwordSettingInfoTextField_->clear();
    // textEdited fires only for the user's own edits, so the setText below does not call this
    // method again.
    const QString allowed = QString::fromStdString(filterDigits(passwordSettingSecureTextField_->text().toStdString()));
    if (allowed != passwordSettingSecureTextField_->text())
        passwordSettingSecureTextField_->setText(allowed);
}

bool PasswordSettingViewController::isPenAuthorized() const
{
    // True only for a pen the hub knows by this MAC that has both a transport and a parser, is
    // connected over BT and is authorised by the hub; a HID pen never counts.
    const auto link = services_.hub.penForMacAddress(passwordSettingRequestMac_);
    return link && link->transport && link->parser && link->transport->connectingType() == pen::PenConnectingType::BT &&
           services_.hub.isAuthorized(link->transport);
}

void PasswordSettingViewController::passwordSettingConfirmButtonAction()
{
    // Authorisation is read at the moment of the press, so the flow sees the pen's state as it is
    // then.
    apply(flow_.confirm(passwordSettingSecureTextField_->text().toStdString(), isPenAuthorized()));
}

// The order matters: the request is sent before the wait ends, and storage is written before the
// sheet ends, so the key is already written by the time the presenter sees the response.
void PasswordSettingViewController::apply(const PasswordSettingEffects& effects)
{
    if (effects.titleKey) {
        titleKey_ = *effects.titleKey;
        passwordSettingTitleTextField_->setText(shell::localized(titleKey_));
    }
    if (effects.messageKey) {
        messageKey_ = effects.messageKey;
        passwordSettingInfoTextField_->setText(shell::localized(*messageKey_));
    }
    if (effects.emptyEntry)
        passwordSettingSecureTextField_->clear();
    if (effects.askStopUsing) {
        // The guard becomes null if the sheet is deleted while the alert waits for its answer.
        const QPointer<PasswordSettingViewController> self(this);
        const bool first = services_.alerts.showOkCancelAlert(shell::localized("Dialog_passwordNotUse"));
        // The sheet may have been ended while the alert was open.
        if (self && !isEnded())
            apply(flow_.stopUsingAnswered(first, isPenAuthorized()));
        // Any other field set together with askStopUsing is not carried out; the effects of the
        // answer take its place.
        return;
    }
    if (effects.send)
        send(*effects.send);
    if (effects.waitEnded)
        setWaiting(false);
    const std::string key = shell::penPasswordKey(lastLoginAccount_, passwordSettingRequestMac_);
    // A failed write or removal is only traced; nothing reports it back to the flow.
    if (effects.storePassword && !services_.credentials.write(key, *effects.storePassword))
        platform::trace("PasswordSettingViewController: the new password could not be stored");
    if (effects.removePassword && !services_.credentials.remove(key))
        platform::trace("PasswordSettingViewController: the password could not be removed");
    if (effects.end)
        endSheet(*effects.end);
}

void PasswordSettingViewController::send(const PasswordChangeRequest& request)
{
    const auto link = services_.hub.penForMacAddress(passwordSettingRequestMac_);
    // Without a link or a parser, nothing is sent, no handler is installed and no timer starts.
    if (!link || !link->parser)
        return;
    // This marks that this sheet installed the hub's handler, so sheetEnded() clears the handler
    // only in that case.
    askedPen_ = true;
    services_.hub.passwordChangeDelegate.set([alive = std::weak_ptr(alive_)](bool accepted) {
        // The answer is moved onto the main queue before it touches the sheet; if the sheet has
        // been destroyed by then, the lock fails and the answer is dropped.
        platform::postToMain([alive, accepted] {
            if (const auto sheet = alive.lock())
                (*sheet)->apply((*sheet)->flow_.penAnswered(accepted));
        });
    });
    // The controls are disabled before the request goes out, so a second confirm cannot be sent
    // while the sheet waits.
    setWaiting(true);
    // On expiry the id is cleared before the flow's effects run, so setWaiting(false) does not
    // cancel a timer that has already fired. Example: with no answer, timedOut() is applied 10
    // seconds after the request.
    answerTimer_ = services_.scheduler.schedule(kAnswerTimeout, [alive = std::weak_ptr(alive_)] {
        if (const auto sheet = alive.lock()) {
            (*sheet)->answerTimer_.reset();
            (*sheet)->apply((*sheet)->flow_.timedOut());
        }
    });
    // set gives a pen its first password; change also carries the current password and
    // usePassword, where 0 stops the password.
    if (request.kind == PasswordChangeRequest::Kind::set)
        link->parser->requestSetPassword(request.newPassword);
    else
        link->parser->requestChangePassword(request.usePassword, request.currentPassword, request.newPassword);
}

void PasswordSettingViewController::setWaiting(bool waiting)
{
    // std::exchange empties answerTimer_ before the cancel, so the same id is never cancelled
    // twice.
    if (!waiting && answerTimer_)
        services_.scheduler.cancel(*std::exchange(answerTimer_, std::nullopt));
    for (QWidget* control : {static_cast<QWidget*>(passwordSettingSecureTextField_), static_cast<QWidget*>(closeButton_),
                             static_cast<QWidget*>(confirmButton_)})
        control->setEnabled(!waiting);
    if (!waiting)
        passwordSettingSecureTextField_->setFocus();
}

void PasswordSettingViewController::sheetEnded()
{
    // This runs from the ended signal and again from the destructor; the exchanges make the second
    // run do nothing.
    if (answerTimer_)
        services_.scheduler.cancel(*std::exchange(answerTimer_, std::nullopt));
    // Only a sheet that asked the pen holds the password-change closure.
    if (std::exchange(askedPen_, false))
        services_.hub.passwordChangeDelegate.reset();
}

void PasswordSettingViewController::closeButtonAction()
{
    endSheet(shell::SheetResponse::Cancel);
}

void PasswordSettingViewController::reject()
{
    // While the pen is asked the sheet stays; otherwise Escape closes it as its button does.
    if (!flow_.isWaiting())
        closeButtonAction();
}

bool PasswordSettingViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter are consumed here, so the Sheet's own key handling never acts on them as
    // well.
    if (watched == passwordSettingSecureTextField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            passwordSettingConfirmButtonAction();
            return true;
        }
    }
    return shell::Sheet::eventFilter(watched, event);
}

} // namespace quorvel::views
