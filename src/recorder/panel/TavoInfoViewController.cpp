/*
 * Wires the device panel. The constructor builds the widgets, then makes a DevicePanelLogic with
 * two callbacks: one presents the import sheet, the other redraws. It forwards volume-watcher
 * signals and button clicks to the logic. render copies the logic's DevicePanelState into the
 * widgets. presentImportSheet makes the sheet and keeps its ImportController alive until the sheet
 * is destroyed. The logic is made before any connection, so every forwarded call finds it.
 */
#include "recorder/panel/TavoInfoViewController.h"

#include "platform/Trace.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/controls/Theme.h"
#include "shell/desktop/VolumeWatcher.h"
#include "views/PanelLooks.h"

#include <QEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>

namespace quorvel::recorder {

TavoInfoViewController::TavoInfoViewController(DevicePanelServices services, DataTransferServices importServices,
                                               const shell::StoryboardFactory& views, QWidget* parent)
    : QWidget(parent), importServices_(std::move(importServices)), views_(views)
{
    buildOutlets();
    // Taken before `services` is moved into the logic.
    shell::VolumeWatcher& volumes = services.volumes;
    logic_ = std::make_unique<DevicePanelLogic>(
        std::move(services),
        [this](const store::ZorStorageInfoData& volume, std::function<void(shell::SheetResponse)> ended) {
            return presentImportSheet(volume, std::move(ended));
        },
        [this] { render(); });
    // Once for the panel's life; the connections end with it.
    connect(&volumes, &shell::VolumeWatcher::didMount, this,
            [this](const store::MountedVolume& volume) { logic_->didMount(volume); });
    connect(&volumes, &shell::VolumeWatcher::didUnmount, this,
            [this](const store::MountedVolume& volume) { logic_->didUnMount(volume); });
    connect(outlets_.tavoDataInitButton, &QPushButton::clicked, this, [this] { logic_->tavoDataInitButtonAction(); });
    connect(outlets_.tavoDisconnectButton, &QPushButton::clicked, this,
            [this] { logic_->tavoDisconnectButtonAction(); });
    connect(outlets_.tavoDataTransferButton, &QPushButton::clicked, this,
            [this] { logic_->tavoDataTransferButtonAction(); });
    connect(outlets_.firmwareUpdateButton, &QPushButton::clicked, this,
            [this] { logic_->firmwareUpdateButtonAction(); });
    // Texts and state are set before the first show.
    retranslate();
    render();
}

TavoInfoViewController::~TavoInfoViewController() = default;

void TavoInfoViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the program asks for, not ones the window system sends when restoring a window,
    // tell the logic that the view appears.
    if (!event->spontaneous())
        logic_->viewWillAppear();
}

void TavoInfoViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TavoInfoViewController::render()
{
    const DevicePanelState& state = logic_->state();
    const Outlets& o = outlets_;
    o.noTavoBox->setVisible(!state.deviceShown);
    o.tavoExistBox->setVisible(state.deviceShown);
    o.tavoDataInitButton->setEnabled(state.dataInitEnabled);
    o.tavoDataTransferButton->setEnabled(state.dataTransferEnabled);
    // Without storage in the state, the storage texts and gauge keep what they last showed.
    if (state.storage) {
        o.tavoStorageUsingSpaceTextField->setText(QString::fromStdString(state.storage->usedText));
        o.tavoStorageTotalSpaceTextfield->setText(QString::fromStdString(state.storage->totalText));
        o.tavoStorageSpacePencentageTextField->setText(QString::fromStdString(state.storage->percentText));
        views::setImageNamed(*o.tavoStorageSpaceImageView, state.storage->gaugeImage);
    }
    o.tavoFiremwareVersionTextField->setText(QString::fromStdString(state.firmwareVersion));
    o.newFirmwareVersionExistImageView->setVisible(state.firmwareOffered);
    o.firmwareUpdateButton->setEnabled(state.firmwareOffered);
    o.conversionUnavailableTextField->setVisible(!state.conversionAvailable);
    // The button's icon and its "imageName" property both follow whether firmware is offered.
    const char* image = state.firmwareOffered ? "btn-firmware-down" : "btn-firmware-complete";
    o.firmwareUpdateButton->setProperty("imageName", QString::fromLatin1(image));
    o.firmwareUpdateButton->setIcon(shell::Theme::icon(image).value_or(QIcon()));
}

bool TavoInfoViewController::presentImportSheet(const store::ZorStorageInfoData& volume,
                                                std::function<void(shell::SheetResponse)> ended)
{
    QWidget* presenter = window();
    // window() is the panel itself when it has no top-level parent. In that case, or while the
    // window is hidden, no sheet is shown and the result is false. True means the request was
    // handled, even when no sheet could be made.
    if (presenter == this || !presenter->isVisible())
        return false;
    QWidget* made = views_.makeDataTransferVC();
    auto* sheet = qobject_cast<DataTransferDialog*>(made);
    if (!sheet) {
        platform::trace("tavoDataTransferButtonAction: no import sheet");
        if (made)
            made->deleteLater();
        return true;
    }
    // One import at a time: a new one takes the place of the last, whose sheet closes with it.
    disconnect(importGoesWithSheet_);
    import_ = std::make_unique<ImportController>(importServices_);
    import_->setZorStorageInfoData(volume);
    sheet->showImport(*import_);
    connect(sheet, &DataTransferDialog::transferEnded, this, std::move(ended));
    // The import ends when its sheet is destroyed.
    importGoesWithSheet_ = connect(sheet, &QObject::destroyed, this, [this] { import_.reset(); });
    sheet->present(presenter);
    return true;
}

void registerTavoInfoMaker(shell::StoryboardFactory& views, DevicePanelServices services,
                           DataTransferServices importServices)
{
    // The factory is captured by reference and the services by copy; each panel made gets its own
    // copies of them.
    views.registerMaker(shell::storyboard::tavoInfoVC, [&views, services, importServices] {
        return new TavoInfoViewController(services, importServices, views);
    });
}

} // namespace quorvel::recorder
