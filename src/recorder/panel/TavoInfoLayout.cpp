// The device panel's views and texts: a card with the storage gauge and the firmware, the three
// device buttons below it; or, without a device, one card that says how to connect it.
#include "recorder/panel/TavoInfoViewController.h"

#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::recorder {
namespace {

// A theme colour by name, or the fallback (black unless one is given) when the theme lacks it.
QColor named(std::string_view name, QColor fallback = Qt::black)
{
    return shell::Theme::color(name).value_or(fallback);
}

// A rounded, bordered frame. The style's "#name" selector matches only the frame itself, so its
// child widgets keep their own looks.
QFrame* card(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                             .arg(QLatin1String(name), named("#Bg2", Qt::white).name(), named("#L2", Qt::lightGray).name()));
    return frame;
}

} // namespace

// Runs once, from the constructor, before the logic exists. It fills outlets_, which render and
// retranslate use. Every label whose text never changes is recorded in fixedTexts_ with its key,
// so retranslate can set it again in another language.
void TavoInfoViewController::buildOutlets()
{
    // The panel's background is #Bg1.
    views::setBackgroundColor(*this, shell::Theme::color("#Bg1"));
    auto& o = outlets_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(0);

    auto* title = views::makeTextLabel(this, "tavoInfoTitleTextField", 24, "#F1", true);
    fixedTexts_.emplace_back(title, "TavoInfo_title");
    column->addWidget(title);
    column->addSpacing(20);

    // No device: a picture and how to connect one.
    o.noTavoBox = card(this, "noTavoBox");
    auto* none = new QVBoxLayout(o.noTavoBox);
    none->setContentsMargins(32, 40, 32, 40);
    none->setSpacing(12);
    auto* picture = views::makeImageView(o.noTavoBox, "noTavoImageView", QSize(96, 96));
    views::setImageNamed(*picture, "img-tavo-none");
    none->addWidget(picture, 0, Qt::AlignHCenter);
    auto* noneTitle = views::makeTextLabel(o.noTavoBox, "noTavoTitleTextField", 17, "#F1", true);
    noneTitle->setAlignment(Qt::AlignHCenter);
    fixedTexts_.emplace_back(noneTitle, "TavoInfo_noDevice");
    none->addWidget(noneTitle);
    auto* noneHint = views::makeTextLabel(o.noTavoBox, "noTavoMessageTextField", 14, "#F3");
    noneHint->setAlignment(Qt::AlignHCenter);
    noneHint->setWordWrap(true);
    fixedTexts_.emplace_back(noneHint, "TavoInfo_noDevice_message");
    none->addWidget(noneHint);
    column->addWidget(o.noTavoBox);

    // The device: storage and firmware in one card, its buttons below.
    o.tavoExistBox = new QWidget(this);
    o.tavoExistBox->setObjectName(QStringLiteral("tavoExistBox"));
    auto* exist = new QVBoxLayout(o.tavoExistBox);
    exist->setContentsMargins(0, 0, 0, 0);
    exist->setSpacing(16);
    auto* info = card(o.tavoExistBox, "tavoInfoCard");
    auto* grid = new QGridLayout(info);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(18);
    // Column 0 is at least 130 wide for the titles; column 1 takes any extra width.
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);

    auto* storageTitle = views::makeTextLabel(info, "tavoStorageTitleTextField", 14, "#F3");
    fixedTexts_.emplace_back(storageTitle, "TavoInfo_storage");
    grid->addWidget(storageTitle, 0, 0);
    o.tavoStorageSpaceImageView = views::makeImageView(info, "tavoStorageSpaceImageView", QSize(64, 64));
    // The percentage label is a child of the gauge image and is centred on it by the inner layout,
    // so the number sits on the gauge.
    o.tavoStorageSpacePencentageTextField =
        views::makeTextLabel(o.tavoStorageSpaceImageView, "tavoStorageSpacePencentageTextField", 12, "#F1", true);
    auto* inner = new QHBoxLayout(o.tavoStorageSpaceImageView);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(o.tavoStorageSpacePencentageTextField, 0, Qt::AlignCenter);
    o.tavoStorageUsingSpaceTextField = views::makeTextLabel(info, "tavoStorageUsingSpaceTextField", 22, "#F1", true);
    o.tavoStorageTotalSpaceTextfield = views::makeTextLabel(info, "tavoStorageTotalSpaceTextfield", 15, "#F3");
    auto* storage = new QHBoxLayout;
    storage->setSpacing(6);
    storage->addWidget(o.tavoStorageSpaceImageView);
    storage->addSpacing(12);
    // Baseline alignment lines up the used (size 22) and total (size 15) texts.
    storage->addWidget(o.tavoStorageUsingSpaceTextField, 0, Qt::AlignBaseline);
    storage->addWidget(o.tavoStorageTotalSpaceTextfield, 0, Qt::AlignBaseline);
    storage->addStretch(1);
    grid->addLayout(storage, 0, 1);

    // A one-pixel line across both columns in row 1, between storage in row 0 and firmware in row
    // 2.
    auto* divider = new QFrame(info);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(named("#L2", Qt::lightGray).name()));
    grid->addWidget(divider, 1, 0, 1, 2);

    auto* firmwareTitle = views::makeTextLabel(info, "tavoFirmwareTitleTextField", 14, "#F3");
    fixedTexts_.emplace_back(firmwareTitle, "TavoInfo_firmwareVersion");
    grid->addWidget(firmwareTitle, 2, 0);
    o.tavoFiremwareVersionTextField = views::makeTextLabel(info, "tavoFiremwareVersionTextField", 15, "#F1");
    // The new-firmware mark's image is fixed here; render decides whether it shows.
    o.newFirmwareVersionExistImageView =
        views::makeImageView(info, "newFirmwareVersionExistImageView", QSize(16, 16));
    views::setImageNamed(*o.newFirmwareVersionExistImageView, "ic-firmware-new");
    // An icon-only, flat, transparent button. render sets its icon and whether it is enabled;
    // retranslate sets its tooltip.
    o.firmwareUpdateButton = new QPushButton(info);
    o.firmwareUpdateButton->setObjectName(QStringLiteral("firmwareUpdateButton"));
    o.firmwareUpdateButton->setFlat(true);
    o.firmwareUpdateButton->setIconSize(QSize(28, 28));
    o.firmwareUpdateButton->setFixedSize(QSize(34, 34));
    o.firmwareUpdateButton->setCursor(Qt::PointingHandCursor);
    o.firmwareUpdateButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto* firmware = new QHBoxLayout;
    firmware->setSpacing(8);
    firmware->addWidget(o.tavoFiremwareVersionTextField);
    firmware->addWidget(o.newFirmwareVersionExistImageView);
    firmware->addStretch(1);
    firmware->addWidget(o.firmwareUpdateButton);
    grid->addLayout(firmware, 2, 1);
    exist->addWidget(info);

    // Without the media plugin the import cannot convert the recordings: said before it is tried.
    o.conversionUnavailableTextField = views::makeTextLabel(o.tavoExistBox, "conversionUnavailableTextField", 13, "#F3");
    o.conversionUnavailableTextField->setWordWrap(true);
    fixedTexts_.emplace_back(o.conversionUnavailableTextField, "TavoInfo_conversionUnavailable");
    exist->addWidget(o.conversionUnavailableTextField);

    // The buttons start without text; retranslate gives them theirs.
    o.tavoDataTransferButton = new shell::BlueButton(QString(), o.tavoExistBox);
    o.tavoDataTransferButton->setObjectName(QStringLiteral("tavoDataTransferButton"));
    o.tavoDataInitButton = new shell::WhiteButton(QString(), o.tavoExistBox);
    o.tavoDataInitButton->setObjectName(QStringLiteral("tavoDataInitButton"));
    o.tavoDisconnectButton = new shell::WhiteButton(QString(), o.tavoExistBox);
    o.tavoDisconnectButton->setObjectName(QStringLiteral("tavoDisconnectButton"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(o.tavoDataTransferButton);
    buttons->addWidget(o.tavoDataInitButton);
    // The stretch pushes the eject button to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(o.tavoDisconnectButton);
    exist->addLayout(buttons);
    column->addWidget(o.tavoExistBox);
    // The trailing stretch keeps the content at the top when the panel is taller than it.
    column->addStretch(1);
}

// Called by the constructor and on every language change; it sets each recorded label, the button
// texts and both tooltips from their localization keys.
void TavoInfoViewController::retranslate()
{
    for (const auto& [label, key] : fixedTexts_)
        label->setText(shell::localized(key));
    outlets_.tavoDataTransferButton->setText(shell::localized("TavoInfo_import"));
    outlets_.tavoDataInitButton->setText(shell::localized("TavoInfo_removeAllData"));
    outlets_.tavoDisconnectButton->setText(shell::localized("TavoInfo_eject"));
    outlets_.firmwareUpdateButton->setToolTip(shell::localized("TavoInfo_firmwareUpdate"));
    outlets_.newFirmwareVersionExistImageView->setToolTip(shell::localized("TavoInfo_firmwareOffered"));
}

} // namespace quorvel::recorder
