#pragma once

#include "recorder/panel/DevicePanelLogic.h"
#include "recorder/sheet/ImportController.h"

#include <QMetaObject>
#include <QWidget>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace quorvel::shell {
class StoryboardFactory;
}

namespace quorvel::recorder {

// The recording-device panel ("tavoInfoVC"), the main view's right item while the device box has the
// focus: the device's storage use, firmware version and offered firmware, with import, wipe, eject
// and firmware download; or a box saying that no device is connected. It follows mounts, unmounts and
// wipes from its making to its end. Shows and forwards; DevicePanelLogic decides. It owns the import
// that its import sheet shows, for as long as that sheet lives. Main thread.
class TavoInfoViewController final : public QWidget {
    Q_OBJECT
public:
    struct Outlets {
        QWidget* noTavoBox = nullptr;
        QWidget* tavoExistBox = nullptr;
        QPushButton* tavoDataInitButton = nullptr;
        QPushButton* tavoDisconnectButton = nullptr;
        QLabel* tavoStorageUsingSpaceTextField = nullptr;
        QLabel* tavoStorageTotalSpaceTextfield = nullptr;
        QLabel* tavoStorageSpaceImageView = nullptr;
        QLabel* tavoStorageSpacePencentageTextField = nullptr;
        QPushButton* tavoDataTransferButton = nullptr;
        QLabel* newFirmwareVersionExistImageView = nullptr;
        QLabel* tavoFiremwareVersionTextField = nullptr;
        QPushButton* firmwareUpdateButton = nullptr;
        QLabel* conversionUnavailableTextField = nullptr;
    };

    // The import sheet comes from `views`, which outlives the panel.
    TavoInfoViewController(DevicePanelServices services, DataTransferServices importServices,
                           const shell::StoryboardFactory& views, QWidget* parent = nullptr);
    ~TavoInfoViewController() override;

    const Outlets& outlets() const { return outlets_; }
    DevicePanelLogic& logic() { return *logic_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildOutlets();
    void retranslate();
    void render();
    bool presentImportSheet(const store::ZorStorageInfoData& volume, std::function<void(shell::SheetResponse)> ended);

    Outlets outlets_;
    std::vector<std::pair<QLabel*, std::string_view>> fixedTexts_;
    std::unique_ptr<DevicePanelLogic> logic_;
    const DataTransferServices importServices_;
    const shell::StoryboardFactory& views_;
    // Last: an import still shown when the panel goes ends before the rest of the panel.
    std::unique_ptr<ImportController> import_;
    QMetaObject::Connection importGoesWithSheet_;
};

// Lets the view factory make "tavoInfoVC" on the program's services.
void registerTavoInfoMaker(shell::StoryboardFactory& views, DevicePanelServices services,
                           DataTransferServices importServices);

} // namespace quorvel::recorder
