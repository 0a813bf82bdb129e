// The quick-access panel and the register sheet in the gallery, in their named states.
#include "QuickAccessFakes.h"
#include "gallery/Gallery.h"
#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "shell/NamesAndKeys.h"
#include "views/PenRegisterViewController.h"

using namespace quorvel;
using namespace quorvel::views;
namespace names = shell::notification;

namespace {

// Which notifications and mounted device each named gallery state sets up around building the
// panel.
struct PanelState {
    bool device = false;
    bool client = false;
    bool connecting = false;
    bool syncError = false;
};

QWidget* panel(PanelState state)
{
    // One world is shared by every panel this function builds, so the mount table is cleared on
    // each call before this state's device is added.
    static test::PanelWorld world;
    world.mounts.mounts.clear();
    if (state.device)
        world.mounts.mounts.push_back({QStringLiteral("/media/maker/KTR-M700"), true, 8e9, 6e9});
    QuickAccessServices services = world.services();
    // Both makers are left empty, so the panel is built without the world's recorders.
    services.makePenList = nullptr;
    services.makeBoxActions = nullptr;
    auto* made = new QuickAccessSplitViewController(services);
    made->show();
    if (state.client)
        world.notifications.post(names::OmbrithClientConnected);
    if (state.connecting)
        world.notifications.post(names::startPenConnectingAnimation);
    // Posted in every state, so each panel ends with a sync state of either "error" or "finished".
    world.notifications.post(names::inkServerSynchronizeStateChanged,
                             {{"syncState", std::string(state.syncError ? "error" : "finished")}});
    return made;
}

enum class SheetState { scanning, listed, nothingFound };

QWidget* registerSheet(SheetState state)
{
    // Statics, so every sheet shares one scheduler, notification center, defaults and fake central
    // across calls.
    static platform::ManualScheduler scheduler;
    static platform::NotificationCenter notifications;
    static platform::InMemoryUserDefaults defaults;
    static const auto central =
        pen::ble::CentralHelper::make(std::make_shared<pen::ble::fake::FakeCentral>(), scheduler);
    auto* sheet = new PenRegisterViewController(
        {*central, notifications, defaults, [](std::string_view, std::string_view) { return false; }}, nullptr);
    sheet->show();
    if (state == SheetState::listed) {
        pen::ble::PenAdvertisementStruct blue;
        blue.mac = "a1b2c3d4e5f6";
        blue.subName = "Maker's blue pen";
        // Two pens are offered, one with a sub-name and one without, and then the first row is
        // selected.
        sheet->discoveredPen({"A1:B2:C3:D4:E5:F6", "Zor Pen", {}}, blue);
        pen::ble::PenAdvertisementStruct unnamed;
        unnamed.mac = "9c7bd2010203";
        sheet->discoveredPen({"9C:7B:D2:01:02:03", "Zor Pen", {}}, unnamed);
        sheet->tableViewCellClickAction(0);
    }
    // Scanning is stopped in the listed and nothing-found states; only the scanning state leaves
    // it running.
    if (state != SheetState::scanning)
        sheet->scanStop();
    return sheet;
}

} // namespace

QUORVEL_GALLERY_VIEW("quickAccessPanel", [] { return panel({}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelDevice", [] { return panel({true, true, false, false}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelConnecting", [] { return panel({false, false, true, false}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPanelSyncError", [] { return panel({true, false, false, true}); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("penRegisterVC", [] { return registerSheet(SheetState::scanning); });
QUORVEL_GALLERY_VIEW("penRegisterVCListed", [] { return registerSheet(SheetState::listed); });
QUORVEL_GALLERY_VIEW("penRegisterVCNothingFound", [] { return registerSheet(SheetState::nothingFound); });
