// The settings pane's views and texts: four sections on the window's background, each a white card.
#include "app/SettingSplitViewController.h"

#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::app {
namespace {
namespace keys = shell::defaultsKey;

// Gives the theme colour, or the fallback when the theme has none, as hex ARGB text for use in
// style sheets.
QString colorName(std::string_view name, QColor fallback)
{
    return shell::Theme::color(name).value_or(fallback).name(QColor::HexArgb);
}

// Makes a label of the given pixel size and weight, coloured from the theme key. The caller places
// it in a layout.
QLabel* text(QWidget* parent, const char* objectName, int pixelSize, std::string_view colorKey, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    // Greyed with what it belongs to when that is off (the guest's folder and synchronisation).
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; } QLabel:disabled { color: %2; }")
                             .arg(colorName(colorKey, Qt::black), colorName("#F3", Qt::gray)));
    return label;
}

// Makes a card whose grid the builders below use in three columns: switch boxes in column 0, texts
// in column 1, right-hand controls in column 2.
QFrame* section(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("settingSection"));
    card->setStyleSheet(QStringLiteral("QFrame#settingSection { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(colorName("#Bg2", Qt::white), colorName("#L2", Qt::lightGray)));
    auto* rows = new QGridLayout(card);
    rows->setContentsMargins(20, 14, 20, 14);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(10);
    // Column 1 takes the spare width, so the controls in column 2 stay at the card's right edge.
    rows->setColumnStretch(1, 1);
    return card;
}
} // namespace

// Builds every view of the pane once, with no texts. retranslate fills them and reads the buttons
// made here, so this must run first.
void SettingSplitViewController::buildOutlets()
{
    // The pane and its scrolled page share the theme's background, white when the theme has none,
    // so the white cards stand out against it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, shell::Theme::color("#Bg1").value_or(QColor(Qt::white)));
    setPalette(palette);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the scroll area's width and only scrolls vertically, so long texts wrap
    // instead of widening the page.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingPage"));
    page->setAutoFillBackground(true);
    page->setPalette(palette);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(36, 28, 36, 28);
    column->setSpacing(10);
    // Records a label with its localisation key so retranslate can set its text again, and returns
    // the label so it can go straight into a layout.
    const auto fixed = [this](QLabel* label, std::string_view key) {
        fixedTexts_.emplace_back(label, key);
        return label;
    };
    column->addWidget(fixed(text(page, "settingTitleTextField", 22, "#F1", true), "Setting_title"));
    column->addSpacing(8);

    // One switch a row: the box, then its label, which a click toggles as well.
    const auto addSwitch = [&](QFrame* card, std::size_t index, const char* box, const char* label,
                               std::string_view key, std::string_view labelKey) {
        // Every card comes from section, so its layout is the QGridLayout this cast expects.
        auto* rows = static_cast<QGridLayout*>(card->layout());
        auto* checkBox = new QCheckBox(card);
        checkBox->setObjectName(QLatin1String(box));
        QLabel* textField = text(card, label, 14, "#F1");
        textField->setCursor(Qt::PointingHandCursor);
        // Each new row goes after those already in the card, so rows appear in the order of the
        // calls.
        const int row = rows->rowCount();
        rows->addWidget(checkBox, row, 0);
        rows->addWidget(textField, row, 1, 1, 2);
        // The index is a fixed slot, not the order of the calls: the general switches take 0 to 2,
        // the notices 4 to 6, and slot 3 is the synchronisation switch, added last, which the
        // synchronisation area reads as switches_[3].
        switches_[index] = {checkBox, textField, key, labelKey};
    };
    // Each section is a small bold title with its own card below it in the page's column.
    const auto addSection = [&](std::string_view titleKey, const char* objectName) {
        column->addSpacing(6);
        column->addWidget(fixed(text(page, objectName, 12, "#F3", true), titleKey));
        QFrame* card = section(page);
        column->addWidget(card);
        return card;
    };

    QFrame* general = addSection("Setting_section_general", "generalSectionTextField");
    addSwitch(general, 0, "addStartUpApplicationCheckBox", "addStartUpApplicationTextField", keys::isStartUpProgram,
              "Setting_startUpProgram");
    addSwitch(general, 1, "minimizeWhenCancelButtonCllickedCheckBox", "minimizeWhenCancelButtonCllickedTextField",
              keys::isCancelButtonMinimizeApplication, "Setting_minimizeWhenClose");
    {
        // Said only on a desktop without a tray, where closing the window cannot keep the program.
        auto* rows = static_cast<QGridLayout*>(general->layout());
        minimizeWhenClosedNoTrayTextField_ = fixed(text(general, "minimizeWhenClosedNoTrayTextField", 12, "#F3"),
                                                   "Setting_minimizeWhenClose_noTray");
        minimizeWhenClosedNoTrayTextField_->setWordWrap(true);
        // Starts hidden, in its own row under the close switch, across columns 1 and 2.
        minimizeWhenClosedNoTrayTextField_->hide();
        rows->addWidget(minimizeWhenClosedNoTrayTextField_, rows->rowCount(), 1, 1, 2);
    }
    addSwitch(general, 2, "goToTavoInfoViewWhenConnectedCheckBox", "goToTavoInfoViewWhenConnectedTextField",
              keys::goToTavoVCWhenTavoConnected, "Setting_goToTavoInfo");
    {
        auto* rows = static_cast<QGridLayout*>(general->layout());
        const int row = rows->rowCount();
        // The language label spans the box and text columns, leaving column 2 to the list, aligned
        // to the right.
        rows->addWidget(fixed(text(general, "languageTextField", 14, "#F1"), "Setting_language"), row, 0, 1, 2);
        languagePopUpButton_ = new QComboBox(general);
        languagePopUpButton_->setObjectName(QStringLiteral("languagePopUpButton"));
        languagePopUpButton_->setMinimumWidth(160);
        rows->addWidget(languagePopUpButton_, row, 2, Qt::AlignRight);
    }

    QFrame* notices = addSection("Setting_section_notification", "notificationSectionTextField");
    // Slot 3 stays free here for the synchronisation switch further down.
    addSwitch(notices, 4, "noticeDeviceConnectionCheckBox", "noticeDeviceConnectionTextField",
              keys::notiWhenDeviceConnected, "Setting_noticeDeviceConnection");
    addSwitch(notices, 5, "noticeBatteryLevelCheckBox", "noticeBatteryLevelTextField", keys::isBattryLevelNotiOn,
              "Setting_noticeBatteryLevel");
    addSwitch(notices, 6, "noticeBGMCheckBox", "noticeBGMTextField", keys::isBGMOn, "Setting_noticeBGM");

    QFrame* recordings = addSection("Setting_section_saveLocation", "saveLocationSectionTextField");
    {
        auto* rows = static_cast<QGridLayout*>(recordings->layout());
        // This card has no switch, so the title and the folder path share row 0.
        rows->addWidget(fixed(text(recordings, "saveLocationTitleTextField", 14, "#F1"), "Setting_saveLocation"), 0, 0, 1, 2);
        saveLocationTextField_ = text(recordings, "saveLocationTextField", 13, "#F4");
        saveLocationTextField_->setWordWrap(true);
        saveLocationTextField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(saveLocationTextField_, 0, 2);
        // Column 2 gets three times column 1's stretch, so a long folder path takes most of the
        // width and wraps aligned to the right.
        rows->setColumnStretch(2, 3);
    }

    QFrame* synchronize = addSection("Setting_section_dataSync", "dataSyncSectionTextField");
    addSwitch(synchronize, 3, "autoSynchronizeCheckBox", "autoSynchronizeTextField", keys::isAutoSynchronizeOn,
              "Setting_autoSynchronize");
    {
        auto* rows = static_cast<QGridLayout*>(synchronize->layout());
        // The state text and the buttons share one row, and the error takes the next row across
        // all three columns.
        const int row = rows->rowCount();
        synchronizeStateTextField_ = text(synchronize, "synchronizeStateTextField", 13, "#F3");
        synchronizeStateTextField_->setWordWrap(true);
        rows->addWidget(synchronizeStateTextField_, row, 0, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        synchronizeNowButton_ = new shell::WhiteButton(QString(), synchronize);
        synchronizeNowButton_->setObjectName(QStringLiteral("synchronizeNowButton"));
        synchronizeHelpButton_ = new shell::OnlyCursorChangeButton(QString(), synchronize);
        synchronizeHelpButton_->setObjectName(QStringLiteral("synchronizeHelpButton"));
        synchronizeHelpButton_->setFlat(true);
        if (const auto help = shell::Theme::icon("ic-help"))
            synchronizeHelpButton_->setIcon(*help);
        synchronizeHelpButton_->setIconSize(QSize(18, 18));
        signInAgainButton_ = new shell::WhiteButton(QString(), synchronize);
        signInAgainButton_->setObjectName(QStringLiteral("signInAgainButton"));
        // Starts hidden: it is shown in place of sync-now when a sign-in is needed. Both sit
        // before the help button.
        signInAgainButton_->hide();
        buttons->addWidget(signInAgainButton_);
        buttons->addWidget(synchronizeNowButton_);
        buttons->addWidget(synchronizeHelpButton_);
        rows->addLayout(buttons, row, 2, Qt::AlignRight);
        synchronizeErrorTextField_ = text(synchronize, "synchronizeErrorTextField", 13, "#F5");
        synchronizeErrorTextField_->setWordWrap(true);
        // Starts hidden and is shown only when there is an error text.
        synchronizeErrorTextField_->hide();
        rows->addWidget(synchronizeErrorTextField_, row + 1, 0, 1, 3);
    }
    // The stretch keeps the sections at the top when the page is taller than they are.
    column->addStretch(1);
}

// Sets the language-dependent texts from their keys: the recorded fixed labels, the switch labels
// and the two button captions. The state, error and folder texts are not set here.
void SettingSplitViewController::retranslate()
{
    for (const auto& [label, key] : fixedTexts_)
        label->setText(shell::localized(key));
    for (const Switch& entry : switches_)
        entry.textField->setText(shell::localized(entry.labelKey));
    synchronizeNowButton_->setText(shell::localized("Setting_synchronizeNow"));
    signInAgainButton_->setText(shell::localized("Sync_signInAgain"));
}

} // namespace quorvel::app
