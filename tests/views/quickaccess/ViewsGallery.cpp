// The quick-access panel and the register sheet in the gallery, in their named states.
#include "QuickAccessBoxesFixture.h"
#include "QuickAccessFakes.h"
#include "gallery/Gallery.h"
#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "shell/window/AlertBox.h"
#include "shell/NamesAndKeys.h"
#include "shell/TextHelpers.h"
#include "views/register/PenRegisterViewController.h"

#include <QMessageBox>

using namespace quorvel;
using namespace quorvel::views;
namespace names = shell::notification;
using Box = FocusedQuickAccessBox;

namespace {

struct PanelState {
    bool device = false;
    bool client = false;
    bool connecting = false;
    bool syncError = false;
};

// Builds the panel for one state on a shared static world. The mounts are cleared on every call,
// so a device mounted for an earlier picture does not show up in a later one.
QWidget* panel(PanelState state)
{
    // Being static, the world outlives each returned widget and is reused by every panel picture.
    static test::PanelWorld world;
    world.mounts.mounts.clear();
    if (state.device)
        world.mounts.mounts.push_back({QStringLiteral("/media/maker/KTR-M700"), true, 8e9, 6e9});
    QuickAccessServices services = world.services();
    // With both factories null, the panel is built without its pen list and without its box
    // actions.
    services.makePenList = nullptr;
    services.makeBoxActions = nullptr;
    // The failure shown is a refused sign-in: the panel offers a new one.
    services.isSignInNeeded = [] { return true; };
    auto* made = new QuickAccessSplitViewController(services);
    // The controller is shown before any notification is posted, so it is already built and on
    // screen when the posts reach it.
    made->show();
    if (state.client)
        world.notifications.post(names::OmbrithClientConnected);
    if (state.connecting)
        world.notifications.post(names::startPenConnectingAnimation);
    // The sync state is posted in every state. It is "error" only when syncError is set, and
    // "finished" otherwise.
    world.notifications.post(names::inkServerSynchronizeStateChanged,
                             {{"syncState", std::string(state.syncError ? "error" : "finished")}});
    return made;
}

// The panel with its real boxes, the focus on one of them.
QWidget* focusedPanel(Box focused)
{
    // These statics are shared by the three focused pictures. The device world is built on the
    // same mounts as the panel world, so both see the same volumes.
    static test::PanelWorld world;
    static test::TavoWorld device(world.mounts);
    static fakes::RecordingOpener opener;
    static fakes::ScriptedAlerts alerts;
    QuickAccessServices services = world.services();
    services.makePenList = nullptr;
    // The real box actions, wired to the fake device, its bookmarks, a recording opener and
    // scripted alerts.
    services.makeBoxActions = makeQuickAccessBoxes({device.tavo, device.bookmarks, opener, alerts});
    auto* made = new QuickAccessSplitViewController(services);
    // This fixed size matches the 260 by 700 size under which the focused views are registered.
    made->setFixedSize(260, 700);
    made->show();
    // The first click on the pens box, then the box of this picture.
    QCoreApplication::processEvents();
    // For QuorvelBox no branch runs, so that picture keeps the focus the panel has after the first
    // click.
    if (focused == Box::TavoBox)
        made->boxActions().tavoBoxViewClickAction();
    else if (focused == Box::SettingBox)
        made->boxActions().settingBoxViewClickAction();
    return made;
}

// The recording device's alerts, with the name of a device mounted as "KTR-M700".
QWidget* tavoAlert(const char* key, bool twoButtons)
{
    using shell::localized;
    // The localized text of the key, with the device name put into it.
    const QString message = QString::fromStdString(shell::formatWithText(shell::localizedText(key), "KTR-M700"));
    // OK is always present. Cancel is added only when twoButtons is set, which the permission
    // alert uses and the wrong-permission alert does not.
    QStringList buttons{localized("Dialog_OK")};
    if (twoButtons)
        buttons.append(localized("Dialog_Cancel"));
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), message, buttons);
}

enum class SheetState { scanning, listed, nothingFound, bluetoothUnavailable };

QWidget* registerSheet(SheetState state)
{
    static platform::ManualScheduler scheduler;
    static platform::NotificationCenter notifications;
    static platform::InMemoryUserDefaults defaults;
    static const auto central =
        pen::ble::CentralHelper::make(std::make_shared<pen::ble::fake::FakeCentral>(), scheduler);
    // A machine without an adapter, which the program takes for one switched off.
    static const auto missing = [] {
        auto radio = std::make_shared<pen::ble::fake::FakeCentral>();
        radio->setState(pen::ble::CentralState::poweredOff);
        return pen::ble::CentralHelper::make(radio, scheduler);
    }();
    // Only the bluetoothUnavailable picture uses the powered-off central. Every other state shares
    // the default fake central.
    auto& used = state == SheetState::bluetoothUnavailable ? *missing : *central;
    auto* sheet = new PenRegisterViewController(
        {used, notifications, defaults, [](std::string_view, std::string_view) { return false; }}, nullptr);
    sheet->show();
    // Two pens are listed: one whose advertisement carries a sub-name, and one without. Then the
    // first row is clicked so the picture shows a selection.
    if (state == SheetState::listed) {
        pen::ble::PenAdvertisementStruct blue;
        blue.mac = "a1b2c3d4e5f6";
        blue.subName = "Maker's blue pen";
        sheet->discoveredPen({"A1:B2:C3:D4:E5:F6", "Zor Pen", {}}, blue);
        pen::ble::PenAdvertisementStruct unnamed;
        unnamed.mac = "9c7bd2010203";
        sheet->discoveredPen({"9C:7B:D2:01:02:03", "Zor Pen", {}}, unnamed);
        sheet->tableViewCellClickAction(0);
    }
    // Listed and nothingFound stop the scan. The scanning state is left with its search still
    // running.
    if (state == SheetState::listed || state == SheetState::nothingFound)
        sheet->scanStop();
    return sheet;
}

} // namespace

// Each entry registers a picture under a name, built by a factory. The panel pictures also give
// the 260 by 700 size.
QUORVEL_GALLERY_VIEW("quickAccessPanel", [] { return panel({}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelDevice", [] { return panel({true, true, false, false}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelConnecting", [] { return panel({false, false, true, false}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelSyncError", [] { return panel({true, false, false, true}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelPensFocus", [] { return focusedPanel(Box::QuorvelBox); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelTavoFocus", [] { return focusedPanel(Box::TavoBox); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelSettingsFocus", [] { return focusedPanel(Box::SettingBox); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("tavoPermissionAlert", [] { return tavoAlert("Dialog_Tavo_permission", true); });
QUORVEL_GALLERY_VIEW("tavoWrongPermissionAlert", [] { return tavoAlert("Dialog_Tavo_WrongPermission", false); });
QUORVEL_GALLERY_VIEW("penRegisterVC", [] { return registerSheet(SheetState::scanning); });
QUORVEL_GALLERY_VIEW("penRegisterVCListed", [] { return registerSheet(SheetState::listed); });
QUORVEL_GALLERY_VIEW("penRegisterVCNothingFound", [] { return registerSheet(SheetState::nothingFound); });
QUORVEL_GALLERY_VIEW("penRegisterVCBluetoothUnavailable",
                     [] { return registerSheet(SheetState::bluetoothUnavailable); });
