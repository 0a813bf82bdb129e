// The information panel's views, their texts and looks, and the buttons they pass on.
#include "views/peninfo/PenInfoSplitViewController.h"

#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

// The minimum height of every title cell, so the rows line up whatever their values hold.
constexpr int kRowHeight = 56;

// A theme color that cannot be had falls back, to black unless a fallback is given.
QColor named(std::string_view name, QColor fallback = Qt::black)
{
    return shell::Theme::color(name).value_or(fallback);
}

// Makes an empty-text button with an object name; retranslate() gives the text.
template <typename Button>
Button* button(QWidget* parent, const char* name)
{
    auto* view = new Button(QString(), parent);
    view->setObjectName(QLatin1String(name));
    return view;
}

} // namespace

void PenInfoSplitViewController::buildOutlets()
{
    setBackgroundColor(*this, shell::Theme::color("#Bg1"));
    auto& o = outlets_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 32);
    column->setSpacing(0);

    // Goes back to the management panel through previousButtonAction.
    auto* previous = button<shell::NoBorderAddBottomLayerButton>(this, "previousButton");
    previous->setContentTintColor(shell::Theme::color("#F4"));
    o.previousButton = previous;
    connect(o.previousButton, &QPushButton::clicked, this, &PenInfoSplitViewController::previousButtonAction);
    auto* back = new QHBoxLayout;
    back->addWidget(o.previousButton);
    back->addStretch(1);
    column->addLayout(back);
    column->addSpacing(18);

    // Kept in no outlet; retranslate() finds it by its object name.
    auto* title = makeTextLabel(this, "penInfoTitleTextField", 13, "#F3");
    column->addWidget(title);
    column->addSpacing(4);
    o.penSubNameTextField = makeTextLabel(this, "penSubNameTextField", 24, "#F1", true);
    o.penSubNameTextField->setMinimumHeight(32);
    column->addWidget(o.penSubNameTextField);
    column->addSpacing(20);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("penInfoCard"));
    // The #penInfoCard selector keeps the rule on the card alone, so the labels inside it do not
    // get the border. White and light gray are used when the theme lacks a color.
    card->setStyleSheet(QStringLiteral("#penInfoCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(named("#Bg2", Qt::white).name(), named("#L2", Qt::lightGray).name()));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(24, 8, 24, 8);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(0);
    // Titles in column 0 at least 130 wide, values in the stretching column 1, and action buttons
    // in column 2.
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);

    o.penNameTextField = makeTextLabel(card, "penNameTextField", 15, "#F1");
    o.penSubNameChangeButton = button<shell::WhiteButton>(card, "penSubNameChangeButton");
    connect(o.penSubNameChangeButton, &QPushButton::clicked, this,
            &PenInfoSplitViewController::penSubNameChangeButtonAction);

    o.penMacAddressTextField = makeTextLabel(card, "penMacAddressTextField", 15, "#F1");
    // The address can be selected and copied.
    o.penMacAddressTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);

    o.batteryLevelImageView = makeImageView(card, "batteryLevelImageView", QSize(42, 20));
    o.batteryLevelTextField = makeTextLabel(card, "batteryLevelTextField", 15, "#F1");

    o.storageSpaceImageView = makeImageView(card, "storageSpaceImageView", QSize(48, 48));
    // The percent label is a child of the gauge image, centered by its own layout, so it sits
    // inside the graph.
    o.storageSpaceInnerImagePercentageTextField =
        makeTextLabel(o.storageSpaceImageView, "storageSpaceInnerImagePercentageTextField", 9, "#F3");
    auto* inner = new QHBoxLayout(o.storageSpaceImageView);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(o.storageSpaceInnerImagePercentageTextField, 0, Qt::AlignCenter);
    o.storageSpacePercentageTextField = makeTextLabel(card, "storageSpacePercentageTextField", 15, "#F1");

    o.firmwareVersionTextField = makeTextLabel(card, "firmwareVersionTextField", 15, "#F1");
    // The recording device's panel marks an offered firmware the same way.
    o.newFirmwareVersionExistImageView = makeImageView(card, "newFirmwareVersionExistImageView", QSize(16, 16));
    setImageNamed(*o.newFirmwareVersionExistImageView, "ic-firmware-new");
    // Hidden until the panel knows of an offered firmware.
    o.newFirmwareVersionExistImageView->hide();
    o.firmwareUpdateButton = button<shell::WhiteButton>(card, "firmwareUpdateButton");
    connect(o.firmwareUpdateButton, &QPushButton::clicked, this,
            &PenInfoSplitViewController::firmwareUpdateButtonAction);

    // A read-only, unfocusable password field, so it shows only dots for whatever placeholder it
    // is given.
    o.passwordSettingSecureTextField = new QLineEdit(card);
    o.passwordSettingSecureTextField->setObjectName(QStringLiteral("passwordSettingSecureTextField"));
    o.passwordSettingSecureTextField->setEchoMode(QLineEdit::Password);
    o.passwordSettingSecureTextField->setReadOnly(true);
    o.passwordSettingSecureTextField->setFocusPolicy(Qt::NoFocus);
    o.passwordSettingSecureTextField->setFrame(false);
    o.passwordSettingSecureTextField->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }").arg(named("#F1").name()));
    o.passwordChangeButton = button<shell::WhiteButton>(card, "passwordChangeButton");
    connect(o.passwordChangeButton, &QPushButton::clicked, this,
            &PenInfoSplitViewController::passwordChangeButtonAction);

    // Puts the title in column 0, the values on one line with a trailing stretch in column 1, and
    // the optional action right-aligned in column 2.
    const auto row = [&](int index, const char* titleName, std::initializer_list<QWidget*> values, QWidget* action) {
        auto* rowTitle = makeTextLabel(card, titleName, 14, "#F3");
        rowTitle->setMinimumHeight(kRowHeight);
        grid->addWidget(rowTitle, index, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        for (QWidget* value : values)
            line->addWidget(value);
        line->addStretch(1);
        grid->addLayout(line, index, 1);
        if (action)
            grid->addWidget(action, index, 2, Qt::AlignRight | Qt::AlignVCenter);
    };
    // The row index fixes the order on the card, from name down to password.
    row(0, "penNameTitleTextField", {o.penNameTextField}, o.penSubNameChangeButton);
    row(1, "penMacAddressTitleTextField", {o.penMacAddressTextField}, nullptr);
    row(2, "batteryLevelTitleTextField", {o.batteryLevelImageView, o.batteryLevelTextField}, nullptr);
    row(3, "storageSpaceTitleTextField", {o.storageSpaceImageView, o.storageSpacePercentageTextField}, nullptr);
    row(4, "firmwareVersionTitleTextField", {o.firmwareVersionTextField, o.newFirmwareVersionExistImageView},
        o.firmwareUpdateButton);
    row(5, "passwordSettingTitleTextField", {o.passwordSettingSecureTextField}, o.passwordChangeButton);
    column->addWidget(card);
    column->addSpacing(20);

    o.penOfflineDataButton = button<shell::BlueButton>(this, "penOfflineDataButton");
    // Starts disabled, before anything about the pen's stored notes is known.
    o.penOfflineDataButton->setEnabled(false);
    connect(o.penOfflineDataButton, &QPushButton::clicked, this,
            &PenInfoSplitViewController::penOfflineDataButtonAction);
    o.penDisconnectButton = button<shell::WhiteButton>(this, "penDisconnectButton");
    connect(o.penDisconnectButton, &QPushButton::clicked, this,
            &PenInfoSplitViewController::penDiscsonnctButtonAction);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    actions->addWidget(o.penDisconnectButton);
    // Both sit at the right because of the leading stretch, with disconnect to the left.
    actions->addWidget(o.penOfflineDataButton);
    column->addLayout(actions);
    column->addStretch(1);
    // Fills every text once the views exist.
    retranslate();
}

void PenInfoSplitViewController::retranslate()
{
    // Finds the labels by object name, so the title labels need no fields; a name that is not
    // found is skipped.
    const auto set = [this](const char* name, std::string_view key) {
        if (auto* view = findChild<QLabel*>(QLatin1String(name)))
            view->setText(shell::localized(key));
    };
    set("penInfoTitleTextField", "PenInfo_title");
    set("penNameTitleTextField", "PenInfo_name");
    set("penMacAddressTitleTextField", "PenInfo_macAddress");
    set("batteryLevelTitleTextField", "PenInfo_battery");
    set("storageSpaceTitleTextField", "PenInfo_storage");
    set("firmwareVersionTitleTextField", "PenInfo_firmware");
    set("passwordSettingTitleTextField", "PenInfo_password");
    auto& o = outlets_;
    // The back text is led by an arrow sign.
    o.previousButton->setText(QStringLiteral("‹  ") + shell::localized("PenInfo_back"));
    o.penSubNameChangeButton->setText(shell::localized("PenInfo_rename"));
    // The firmware button's text depends on the panel's state, so updateFirmwareButton() chooses
    // it.
    updateFirmwareButton();
    o.passwordChangeButton->setText(shell::localized("PenInfo_changePassword"));
    o.penDisconnectButton->setText(shell::localized("PenInfo_disconnect"));
    o.penOfflineDataButton->setText(shell::localized("PenInfo_offlineData"));
}

void PenInfoSplitViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Titles and button texts follow the new language.
        retranslate();
        // The charging text is a translation too; an empty battery field stays empty.
        if (!outlets_.batteryLevelTextField->text().isEmpty())
            updateBatteryLevelUI();
    }
    // The base handler still runs for every event.
    QWidget::changeEvent(event);
}

} // namespace quorvel::views
