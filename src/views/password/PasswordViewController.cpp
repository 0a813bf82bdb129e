/*
 * Asks for the password of the pen that setup_ describes while that pen is being connected. When
 * shown, it reads the hub's retry count and, after one or more refusals, shows the wrong-password
 * line with that count. confirmPassword() turns away text that validatePassword() rejects, finds
 * the pen's parser through the hub and sends the compare request. It then writes the typed
 * password under the account-and-MAC key and ends with Continue unless the count has reached
 * resetRetryCount. Each edit runs the text through filterDigits() and clears the warning line.
 */
#include "views/password/PasswordViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/LocalizedFormat.h"
#include "platform/Trace.h"
#include "shell/controls/ColorButtons.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "views/PanelLooks.h"
#include "views/password/PasswordInput.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {
// The refusals and the wrong-password line stand out from the sheet's other texts.
const QColor kWarningText(0xD9, 0x36, 0x36);
} // namespace

// The account is read once; the key for the stored password is built from it when the user
// confirms.
PasswordViewController::PasswordViewController(PasswordSheetServices services,
                                               std::optional<shell::PenConnectionSetup> setup, QWidget* presenter)
    : shell::Sheet(presenter, QString::fromLatin1(shell::storyboard::passwordVC.data()))
    , services_(services)
    , setup_(std::move(setup))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
{
    buildViews();
}

void PasswordViewController::buildViews()
{
    setFixedSize(400, 244);
    const SheetLayout sheet = makeSheetLayout(*this, 8);
    QVBoxLayout* column = sheet.column;
    titleTextField_ = sheet.title;
    messageTextField_ = sheet.message;
    column->addSpacing(6);

    passwordSecureTextFiled_ = new QLineEdit(this);
    passwordSecureTextFiled_->setObjectName(QStringLiteral("passwordSecureTextFiled"));
    passwordSecureTextFiled_->setEchoMode(QLineEdit::Password);
    passwordSecureTextFiled_->setFixedHeight(32);
    column->addWidget(passwordSecureTextFiled_);

    retryInfoTextField_ = new QLabel(this);
    retryInfoTextField_->setObjectName(QStringLiteral("retryInfoTextField"));
    QFont retryFont(QStringLiteral("Noto Sans CJK KR"));
    retryFont.setPixelSize(11);
    retryInfoTextField_->setFont(retryFont);
    retryInfoTextField_->setWordWrap(true);
    setTextColor(*retryInfoTextField_, kWarningText);
    column->addWidget(retryInfoTextField_);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    closeButton_ = new shell::WhiteButton(QString(), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    confirmButton_ = new shell::BlueButton(QString(), this);
    confirmButton_->setObjectName(QStringLiteral("passwordConfirmButton"));
    // Return belongs to the password field alone, not to whichever button a dialog would press.
    for (QPushButton* button : {static_cast<QPushButton*>(closeButton_), static_cast<QPushButton*>(confirmButton_)})
        button->setAutoDefault(false);
    buttons->addWidget(closeButton_);
    buttons->addStretch(1);
    buttons->addWidget(confirmButton_);
    column->addLayout(buttons);

    // textEdited fires only for the user's typing, so the filter's own setText does not trigger it
    // again.
    connect(passwordSecureTextFiled_, &QLineEdit::textEdited, this, &PasswordViewController::filterPasswordInput);
    // Return in the field and the confirm button go through the same checks.
    connect(passwordSecureTextFiled_, &QLineEdit::returnPressed, this, &PasswordViewController::confirmPassword);
    connect(closeButton_, &QPushButton::clicked, this, &PasswordViewController::closeSheet);
    connect(confirmButton_, &QPushButton::clicked, this, &PasswordViewController::confirmPassword);
    retranslate();
}

void PasswordViewController::retranslate()
{
    setWindowTitle(shell::localized("PasswordVC_title"));
    titleTextField_->setText(shell::localized("PasswordVC_title"));
    messageTextField_->setText(shell::localized("PasswordVC_message"));
    passwordSecureTextFiled_->setPlaceholderText(shell::localized("PasswordVC_placeholder"));
    closeButton_->setText(shell::localized("PasswordVC_close"));
    confirmButton_->setText(shell::localized("PasswordVC_confirm"));
}

void PasswordViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    shell::Sheet::changeEvent(event);
}

void PasswordViewController::showEvent(QShowEvent* event)
{
    shell::Sheet::showEvent(event);
    // A show from the window system neither moves focus nor re-reads the count.
    if (event->spontaneous())
        return;
    passwordSecureTextFiled_->setFocus();
    // Example: a count of 3 shows Dialog_passwordWrong formatted with 3; a count of 0 leaves the
    // line as it was.
    retryCount_ = services_.hub.passwordRetryCount();
    if (retryCount_ >= 1)
        retryInfoTextField_->setText(QString::fromStdString(
            platform::formatWithInteger(shell::localizedText("Dialog_passwordWrong"), retryCount_)));
    activateWindow();
}

void PasswordViewController::filterPasswordInput()
{
    // Typing clears any retry or refusal text, so an old warning does not stay beside new input.
    retryInfoTextField_->clear();
    const QString digits = QString::fromStdString(filterDigits(passwordSecureTextFiled_->text().toStdString()));
    if (digits != passwordSecureTextFiled_->text())
        passwordSecureTextFiled_->setText(digits);
}

void PasswordViewController::confirmPassword()
{
    const std::string password = passwordSecureTextFiled_->text().toStdString();
    // A refusal keeps the sheet open and shows the refusal's text in the warning line.
    if (const auto refusal = validatePassword(password)) {
        retryInfoTextField_->setText(shell::localized(*refusal));
        return;
    }
    // Without a pen, the password is validated but then dropped: nothing is sent or stored.
    if (!setup_) {
        endSheet(shell::SheetResponse::Cancel);
        return;
    }
    const auto parser = services_.hub.parserOf(setup_->penConnectedType, setup_->connectingTryMac, setup_->controller);
    if (!parser) {
        // For a HID dongle the sheet stays open with the typed text, so the user can confirm
        // again.
        if (setup_->penConnectedType == pen::PenConnectingType::HID) {
            platform::trace("passwordConfirm: the hub knows no parser of the dongle... return");
            return;
        }
        // Its pen has gone: the attempt is over, and a password nobody checked is not kept.
        platform::trace("passwordConfirm: the pen is not in the hub");
        endSheet(shell::SheetResponse::Cancel);
        return;
    }
    parser->requestComparePasswordSDK2(password);
    // The password is written before the pen answers, and the write's result is not checked.
    // Example for the test below: a count of 9 ends the sheet, and a count of 10 leaves it open.
    services_.credentials.write(shell::penPasswordKey(lastLoginAccount_, setup_->connectingTryMac), password);
    // From the pen's tenth refusal on, the sheet stays open after sending.
    if (retryCount_ < resetRetryCount)
        endSheet(shell::SheetResponse::Continue);
}

void PasswordViewController::closeSheet()
{
    endSheet(shell::SheetResponse::Cancel);
}

void registerPasswordViewMaker(shell::StoryboardFactory& views, PasswordSheetServices services)
{
    // Each call makes a new sheet with no presenter; the closure holds its own copy of the
    // services struct, whose references still point to the same hub, store and settings.
    views.registerPasswordMaker([services](std::optional<shell::PenConnectionSetup> setup) {
        return new PasswordViewController(services, std::move(setup));
    });
}

} // namespace quorvel::views
