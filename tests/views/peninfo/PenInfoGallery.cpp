// The pen information panel and the connected-pen list in the gallery, in their named states.
#include "PenInfoFixture.h"
#include "views/quickaccess/QuickAccessFakes.h"
#include "gallery/Gallery.h"
#include "pen/hub/HubTestSupport.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "store/RegisteredPens.h"
#include "shell/window/AlertBox.h"
#include "shell/Localization.h"
#include "views/peninfo/PenFirmwareUpdateSheet.h"
#include "views/quickaccess/QuickAccessPenTable.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>

#include <memory>

using namespace quorvel;
using namespace quorvel::views;

namespace {

// Size of the information panel pictures; the panels are resized to it before they are shown.
const QSize kPanelSize(740, 700);

// A pen as it is stored for the account. A pen with no setting is stored but never registered in
// the hub.
struct Pen {
    const char* mac;
    const char* name;
    std::optional<pen::PenSettingStruct> setting;
};

pen::PenSettingStruct setting(int battery, int memory, bool charging = false)
{
    pen::PenSettingStruct value;
    value.battLevel = static_cast<std::uint8_t>(battery);
    value.memoryUsed = static_cast<std::uint8_t>(memory);
    value.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
    return value;
}

// The database, hub and stores of one picture; each state asks for the pens it shows.
struct GalleryWorld {
    // Temporary folder holding the database file that usePens configures.
    store::test::TempDir folder;
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    // The database's own, with no one signed in.
    const std::shared_ptr<platform::UserDefaults> storeDefaults = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<shell::CredentialStore> credentials = shell::CredentialStore::makeInMemory();
    fakes::ScriptedAlerts alerts;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    // The quick access list's world; the constructor points its hub at this world's hub.
    test::PanelWorld left;
    // The password sheet as a stand-in, for the toast after its OK.
    shell::StoryboardFactory views;

    GalleryWorld()
    {
        views.registerMaker(shell::storyboard::passwordSettingVC,
                            [] { return new test::RecordingSheet("passwordSettingVC"); });
        // Both sets of defaults name u1 as the signed-in account, so the panel and the list read
        // u1's stored pens.
        defaults.set("lastLoginAccount", std::string("u1"));
        left.defaults.set("lastLoginAccount", std::string("u1"));
        // Sharing the hub lets the list see the pens that usePens registers.
        left.hub = hub;
    }
    // Only these pens, connected, in this order.
    void usePens(std::initializer_list<Pen> pens)
    {
        // The database is configured again on each call, then cleared of u1's pens, so only the
        // given pens remain and in the given order.
        store::configureDatabase(folder.path() / "default.realm", storeDefaults);
        for (const auto& stored : store::getMyPenList("u1"))
            store::deletePen(stored.mac, "u1");
        for (const Pen& each : pens) {
            store::addMyPen("u1", each.mac, each.name, true, "uuid");
            // A pen without a setting stays in the store only; this is the unknownToHub picture.
            if (!each.setting)
                continue;
            // The fake transport keeps the pen's setting, and the parser reports firmware 1.02,
            // which is older than the 1.05 the offer pictures use.
            auto transport = std::make_shared<pen::testing::FakeTransport>(each.mac);
            transport->keepPenSetting(*each.setting);
            auto parser = std::make_shared<pen::testing::FakeParser>();
            pen::PenVersionInfo version;
            version.firmwareVersion = "1.02";
            parser->versionInfo = version;
            hub->registerPen(each.mac, pen::PenLink{transport, parser, each.name});
            // An authorised message over BT for this transport is handled by the hub, so the hub
            // takes the pen as authorised.
            hub->handlePenMessage(pen::ZorPenMessage::of(pen::ZorPenMessage::Kind::PEN_AUTHORIZED),
                                  pen::PenConnectingType::BT, transport);
        }
    }
};

// Each picture starts from a world of its own: every view is rendered once per language, and what
// one rendering stored (a password, a pen in the hub, a closure) must not show in the next. The
// gallery has dropped the previous picture's widget by the time the next one is made.
GalleryWorld& world()
{
    // The static keeps the world alive after the call returns, so the widget built from it can
    // still use its hub, stores and alerts.
    static std::unique_ptr<GalleryWorld> current;
    // The previous world is destroyed before the new one is built, so two worlds never exist at
    // the same time.
    current.reset();
    current = std::make_unique<GalleryWorld>();
    return *current;
}

enum class InfoState { full, unknownToHub, charging, storageFull, toast };

QWidget* infoPanel(InfoState state)
{
    auto& w = world();
    const char* mac = "a1b2c3d4e5f6";
    // The default branch covers both full and toast. These are the only states that store the
    // password "1234", so the toast picture starts with a password on file.
    switch (state) {
    case InfoState::unknownToHub:
        mac = "77aa88bb99cc";
        w.usePens({{mac, "Drawer pen", std::nullopt}});
        break;
    case InfoState::charging:
        w.usePens({{mac, "Maker's blue pen", setting(64, 42, true)}});
        break;
    case InfoState::storageFull:
        w.usePens({{mac, "Maker's blue pen", setting(18, 100)}});
        break;
    default:
        w.usePens({{mac, "Maker's blue pen", setting(76, 35)}});
        w.credentials->write(shell::penPasswordKey("u1", mac), "1234");
    }
    // The network is null, and the last two fields are left empty, so this panel has no firmware
    // lookup and shows no offer.
    auto* panel = new PenInfoSplitViewController(
        {w.notifications, w.defaults, w.scheduler, *w.hub, *w.credentials, w.alerts, w.views, nullptr, {}, {}});
    panel->setPenInfoMac(mac);
    panel->resize(kPanelSize);
    panel->show();
    // For the toast, the picture clicks the password button and ends the sheet with OK. It then
    // processes events so the toast is drawn before the picture is taken.
    if (state == InfoState::toast) {
        // The password sheet's OK, with the stand-in sheet.
        panel->outlets().passwordChangeButton->click();
        if (auto* sheet = panel->window()->findChild<test::RecordingSheet*>())
            sheet->endSheet(shell::SheetResponse::OK);
        QCoreApplication::processEvents();
    }
    return panel;
}

QWidget* penList(int pens)
{
    auto& w = world();
    // The third pen has no setting, so it appears in the list but is unknown to the hub.
    static const Pen all[] = {{"a1b2c3d4e5f6", "Maker's blue pen", setting(76, 0)},
                              {"9c7bd2010203", "Sketching pen with a very long name", setting(40, 0, true)},
                              {"0c1d2e3f4a5b", "Desk pen", std::nullopt},
                              {"5b4a3f2e1d0c", "Spare pen", setting(8, 0)}};
    // Only 0 and 2 pick their own sets; any other count shows all four pens.
    if (pens == 0)
        w.usePens({});
    else if (pens == 2)
        w.usePens({all[0], all[1]});
    else
        w.usePens({all[0], all[1], all[2], all[3]});
    QuickAccessServices services = w.left.services();
    // The real pen table is used over the shared hub. The table captures w by reference, which
    // stays valid because world() keeps it in a static.
    services.makePenList = [&w](QuickAccessSplitViewController& made) {
        return std::make_unique<QuickAccessPenTable>(made, *w.hub);
    };
    // No box actions are made for this panel.
    services.makeBoxActions = nullptr;
    auto* panel = new QuickAccessSplitViewController(services);
    panel->resize(260, 700);
    panel->show();
    QCoreApplication::processEvents();
    // With pens present, the second pen is selected by the same notification the management panel
    // posts, so the list shows a chosen row.
    if (pens > 0) {
        // The second pen chosen, as from the management panel.
        w.left.notifications.post(shell::notification::splitViewItemChangedToPenInfo,
                                  {{"mac", std::string(all[1].mac)}});
        QCoreApplication::processEvents();
    }
    return panel;
}

QWidget* firmwareOfferPanel()
{
    auto& w = world();
    const char* mac = "a1b2c3d4e5f6";
    w.usePens({{mac, "Maker's blue pen", setting(76, 35)}});
    // The lookup answers at once, for whatever model it is asked about, with version 1.05 of 5000
    // bytes. That is newer than the pen's 1.02, so the panel has an offer to show.
    PenFirmwareLookUp offer = [](const std::string& model, const std::string&,
                                 std::function<void(std::optional<PenFirmwareOffer>)> done) {
        done(PenFirmwareOffer{model, "1.05", "/ZR01_1.05.bin", 5000});
    };
    auto* panel = new PenInfoSplitViewController(
        {w.notifications, w.defaults, w.scheduler, *w.hub, *w.credentials, w.alerts, w.views, nullptr, {}, offer});
    panel->setPenInfoMac(mac);
    panel->resize(kPanelSize);
    panel->show();
    return panel;
}

enum class FirmwareState {
    downloading,
    starting,
    transferring,
    success,
    refused,
    startFailed,
    noAnswer,
    cancelled,
    downloadFailed
};

// The update sheet of a connected pen, moved to the state by the events that lead there.
QWidget* firmwareSheet(FirmwareState state)
{
    using State = FirmwareState;
    auto& w = world();
    const char* mac = "a1b2c3d4e5f6";
    w.usePens({{mac, "Maker's blue pen", setting(76, 35)}});
    // The static network manager outlives every sheet built from it, since the sheet is handed a
    // reference.
    static QNetworkAccessManager network;
    auto* sheet = new PenFirmwareUpdateSheet({*w.hub, network, w.scheduler, w.alerts},
                                             {mac, {"ZorPen", "1.05", "/ZR01_1.05.bin", 5000}, {}, {}}, nullptr);
    // Every state first passes through a 37% download; the downloading picture stops right here.
    sheet->downloadProgress(37);
    // A download with no bytes is the failed one. Every other state gets the full 5000 bytes, and
    // starting stops there, before the pen reports any piece.
    if (state == State::downloadFailed)
        sheet->downloaded(std::nullopt);
    else if (state != State::downloading)
        sheet->downloaded(QByteArray(5000, 'f'));
    // The noAnswer and cancelled pictures first receive a 40% piece, as in the flow test, where
    // both silence and cancel follow a piece.
    if (state == State::transferring || state == State::noAnswer || state == State::cancelled)
        sheet->progressReceived(40);
    if (state == State::success || state == State::refused)
        sheet->finished(state == State::success);
    if (state == State::startFailed)
        sheet->startFailed(1);
    // Virtual time moves on by the flow's silence limit with no further report from the pen, which
    // is what takes the sheet to noAnswer.
    if (state == State::noAnswer)
        w.scheduler.advance(PenFirmwareUpdateFlow::silenceLimit);
    // The sheet's button, pressed while the transfer is under way, acts as cancel.
    if (state == State::cancelled)
        sheet->buttonAction();
    return sheet;
}

// With a choice, a Cancel button is added and the version 1.05 fills the message's argument.
// Otherwise the localized text is shown as it is, with OK only.
QWidget* firmwareAlert(const char* key, bool choice)
{
    QStringList buttons{shell::localized("Dialog_OK")};
    QString message = shell::localized(key);
    if (choice) {
        buttons << shell::localized("Dialog_Cancel");
        message = message.arg("1.05");
    }
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), message, buttons);
}

} // namespace

// The views named here with a size are rendered at that size; the others are given none.
QUORVEL_GALLERY_VIEW("penInfoSVCFirmwareOffer", firmwareOfferPanel, kPanelSize);
QUORVEL_GALLERY_VIEW("penFirmwareConfirm", [] { return firmwareAlert("PenFirmware_confirm", true); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCDownloading", [] { return firmwareSheet(FirmwareState::downloading); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCStarting", [] { return firmwareSheet(FirmwareState::starting); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCTransferring", [] { return firmwareSheet(FirmwareState::transferring); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCSuccess", [] { return firmwareSheet(FirmwareState::success); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCRefused", [] { return firmwareSheet(FirmwareState::refused); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCStartFailed", [] { return firmwareSheet(FirmwareState::startFailed); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCNoAnswer", [] { return firmwareSheet(FirmwareState::noAnswer); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCCancelled", [] { return firmwareSheet(FirmwareState::cancelled); });
QUORVEL_GALLERY_VIEW("penFirmwareUpdateVCDownloadFailed", [] { return firmwareSheet(FirmwareState::downloadFailed); });
QUORVEL_GALLERY_VIEW("penFirmwareDisconnectedAlert", [] { return firmwareAlert("PenFirmware_disconnected", false); });
QUORVEL_GALLERY_VIEW("penInfoSVC", [] { return infoPanel(InfoState::full); }, kPanelSize);
QUORVEL_GALLERY_VIEW("penInfoSVCUnknownToHub", [] { return infoPanel(InfoState::unknownToHub); }, kPanelSize);
QUORVEL_GALLERY_VIEW("penInfoSVCCharging", [] { return infoPanel(InfoState::charging); }, kPanelSize);
QUORVEL_GALLERY_VIEW("penInfoSVCStorageFull", [] { return infoPanel(InfoState::storageFull); }, kPanelSize);
QUORVEL_GALLERY_VIEW("penInfoSVCToast", [] { return infoPanel(InfoState::toast); }, kPanelSize);
QUORVEL_GALLERY_VIEW("quickAccessPenListEmpty", [] { return penList(0); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPenListTwo", [] { return penList(2); }, QSize(260, 700));
QUORVEL_GALLERY_VIEW("quickAccessPenListFour", [] { return penList(4); }, QSize(260, 700));
