/*
 * A sheet in which the user renames a pen: it builds the shared entry-sheet layout and, on each
 * programmatic show, fills the field with the pen's current name. Typing is trimmed by the name
 * rules. The confirm button and Return in the field both check the name, save it and end the sheet
 * with OK. Saving writes to the account's pen record through the injected function and, when the
 * hub has a link for the MAC, to the profile on the pen. Closing, Escape and the window's close
 * button end the sheet with Cancel. The MAC and current name must be set before the sheet shows,
 * because showEvent reads them.
 */
#include "views/management/PenNameSettingViewController.h"

#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "views/EntrySheetLayout.h"
#include "views/management/PenNameRules.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace quorvel::views {

// lastLoginAccount_ reads services_.defaults in the initialiser list. This works only because
// services_ is declared before it in the class. The account is then fixed for the sheet's whole
// life, even if another account logs in meanwhile.
PenNameSettingViewController::PenNameSettingViewController(PenNameServices services, QWidget* presenter)
    : shell::Sheet(presenter, QString::fromLatin1(identifier))
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
{
    buildViews();
}

void PenNameSettingViewController::buildViews()
{
    const EntrySheetViews views = buildEntrySheet(*this);
    titleTextField_ = views.heading;
    // The layout's prompt label has no use in this sheet, so it stays hidden.
    views.prompt->hide();
    penNameSettingTextField_ = views.entry;
    penNameSettingTextField_->setObjectName(QStringLiteral("penNameSettingTextField"));
    penNameSettingInfoTextField_ = views.message;
    penNameSettingInfoTextField_->setObjectName(QStringLiteral("penNameSettingInfoTextField"));
    closeButton_ = views.closeButton;
    confirmButton_ = views.confirmButton;
    connect(closeButton_, &QPushButton::clicked, this, &PenNameSettingViewController::closeSheet);
    connect(confirmButton_, &QPushButton::clicked, this, &PenNameSettingViewController::confirmPenName);
    // The user's edits only: the sheet's own changes of the text are not typing.
    connect(penNameSettingTextField_, &QLineEdit::textEdited, this, &PenNameSettingViewController::limitPenNameInput);
    // The filter lets Return and Enter in the field reach handleEnterKey first. eventFilter
    // swallows the key only when the name was saved, so a rejected name lets the key go on to the
    // base class.
    penNameSettingTextField_->installEventFilter(this);
    // Texts are set once at build time; later language changes come back through changeEvent.
    retranslate();
}

void PenNameSettingViewController::retranslate()
{
    setWindowTitle(shell::localized("PenNameSetting_title"));
    titleTextField_->setText(shell::localized("PenNameSetting_title"));
    penNameSettingTextField_->setPlaceholderText(shell::localized("PenNameSetting_placeholder"));
    closeButton_->setText(shell::localized("PenNameSetting_close"));
    confirmButton_->setText(shell::localized("PenNameSetting_confirm"));
}

void PenNameSettingViewController::changeEvent(QEvent* event)
{
    // LanguageChange arrives when a translator is installed or removed, so all fixed texts are
    // read again in the new language.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    shell::Sheet::changeEvent(event);
}

void PenNameSettingViewController::showEvent(QShowEvent* event)
{
    shell::Sheet::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Returning here keeps the user's unsaved edit instead of resetting it to the stored
    // name.
    if (event->spontaneous())
        return;
    // An empty MAC is only traced; the sheet still shows, and a save then goes out under the empty
    // MAC.
    if (penNameSettingRequestMac_.empty())
        platform::trace("penNameSettingRequestMac is empty");
    penNameSettingTextField_->setText(QString::fromStdString(currentPenSubName_));
    penNameSettingTextField_->setFocus();
}

void PenNameSettingViewController::limitPenNameInput()
{
    // The rules answer with the possibly shortened text and whether the limit was hit. setText is
    // called only on a change, since it moves the cursor to the end and clears the undo history;
    // it does not emit textEdited, so this slot is not re-entered.
    const PenNameEdit edit = views::limitPenNameInput(penNameSettingTextField_->text());
    if (edit.text != penNameSettingTextField_->text())
        penNameSettingTextField_->setText(edit.text);
    // Under the limit, any earlier limit notice disappears, for example once the user deletes a
    // character.
    if (edit.showLimit)
        showMessage("Dialog_nameLimit");
    else
        penNameSettingInfoTextField_->clear();
}

void PenNameSettingViewController::showMessage(std::string_view key)
{
    penNameSettingInfoTextField_->setText(shell::localized(key));
}

void PenNameSettingViewController::save(const QString& name)
{
    const std::string text = name.toStdString();
    // The account's record is written first; the profile on the pen is written only when the hub
    // returns a link for the MAC.
    services_.changeSubNamePen(penNameSettingRequestMac_, text, lastLoginAccount_);
    // A pen connected since start keeps its name on itself too.
    if (const auto link = services_.hub.penForMacAddress(penNameSettingRequestMac_))
        services_.profiles.setPenProfileName(text, *link);
}

void PenNameSettingViewController::confirmPenName()
{
    const QString name = penNameSettingTextField_->text();
    // A verdict that does not save must carry a message key, because the key is dereferenced
    // without a check.
    const PenNameVerdict verdict = views::confirmPenName(name);
    if (!verdict.save) {
        showMessage(*verdict.messageKey);
        return;
    }
    save(name);
    // Unlike the Return path, no penSubNameChanged notification is posted here.
    endSheet(shell::SheetResponse::OK);
}

bool PenNameSettingViewController::handleEnterKey()
{
    const QString name = penNameSettingTextField_->text();
    // Return is checked by returnPenName, not by the confirm rules that the button uses.
    const PenNameVerdict verdict = returnPenName(name);
    if (!verdict.save) {
        showMessage(*verdict.messageKey);
        // False tells eventFilter that the key was not consumed.
        return false;
    }
    save(name);
    penNameSettingTextField_->clearFocus();
    // Observers learn which pen changed from the MAC under userInfoKey::Mac; the new name is not
    // in the notification.
    services_.notifications.post(shell::notification::penSubNameChanged,
                                 {{std::string(shell::userInfoKey::Mac), penNameSettingRequestMac_}});
    endSheet(shell::SheetResponse::OK);
    return true;
}

void PenNameSettingViewController::closeSheet()
{
    endSheet(shell::SheetResponse::Cancel);
}

void PenNameSettingViewController::reject()
{
    // Escape and the window's close button close the sheet as its own button does.
    closeSheet();
}

bool PenNameSettingViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == penNameSettingTextField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the keypad key. handleEnterKey runs only for these two keys, thanks to the
        // short-circuit.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && handleEnterKey())
            return true;
    }
    // Every other event, and a Return whose name was rejected, goes on to the base sheet.
    return shell::Sheet::eventFilter(watched, event);
}

} // namespace quorvel::views
