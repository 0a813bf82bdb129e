// The management panel and the pen's name and password sheets in the gallery, in their named states.
#include "gallery/Gallery.h"
#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "fakes/ScriptedAlerts.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/password/PasswordSettingViewController.h"
#include "views/management/PenNameSettingViewController.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::views;

namespace {

// One set of services shared by every view this file builds, reached through world().
struct World {
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    fakes::ScriptedAlerts alerts;
    // No pen information panel behind the rows.
    shell::StoryboardFactory views;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<pen::PenProfileHelper> profiles = std::make_shared<pen::PenProfileHelper>();
    std::shared_ptr<pen::ble::CentralHelper> central =
        pen::ble::CentralHelper::make(std::make_shared<pen::ble::fake::FakeCentral>(), scheduler);

    // A pen the hub knows, authorised, with its last settings.
    std::shared_ptr<pen::testing::FakeTransport> connect(const std::string& mac, int battery, bool charging)
    {
        auto transport = std::make_shared<pen::testing::FakeTransport>(mac);
        hub->registerPen(mac, {transport, std::make_shared<pen::testing::FakeParser>(), ""});
        // The authorised message carries the same transport that was registered, so it applies to
        // this pen.
        hub->handlePenMessage(pen::ZorPenMessage::of(pen::ZorPenMessage::Kind::PEN_AUTHORIZED), pen::PenConnectingType::BT,
                              transport);
        pen::PenSettingStruct setting;
        // Narrowed to one byte; the callers pass 57 and 20.
        setting.battLevel = static_cast<std::uint8_t>(battery);
        setting.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
        transport->keepPenSetting(setting);
        return transport;
    }
};

World& world()
{
    // Function-local static: built on first use and kept for the program's run, so every gallery
    // view adds to the same hub and notification center.
    static World shared;
    return shared;
}

// A list entry with only mac, sub-name and connection state set; every other field keeps its
// default.
store::MyPenListData record(std::string mac, std::string name, bool connected)
{
    store::MyPenListData pen;
    pen.mac = std::move(mac);
    pen.subName = std::move(name);
    pen.isConnected = connected;
    return pen;
}

enum class Dongle { absent, present };

QWidget* panel(bool withPens, Dongle dongle = Dongle::absent)
{
    World& w = world();
    // The calibration action shows while the hub has a dongle when the panel reads its pens.
    if (dongle == Dongle::present)
        w.hub->addConnectedHID(1, {std::make_shared<pen::testing::FakeTransport>("", pen::PenConnectingType::HID),
                                   nullptr, ""});
    // Two of the four listed pens reach the hub: battery 57 and not charging, and battery 20 and
    // charging. Travel pen and Spare pen stay unknown to the hub.
    w.connect("a1b2c3d4e5f6", 57, false);
    w.connect("9c7bd2010203", 20, true);
    std::vector<store::MyPenListData> pens;
    // Without pens, the lookup answers an empty list, which gives the no-pen state.
    if (withPens)
        pens = {record("a1b2c3d4e5f6", "Desk pen", true), record("0a0b0c0d0e0f", "Travel pen", false),
                record("9c7bd2010203", "Maker's blue pen", true), record("5e6f70818293", "Spare pen", false)};
    auto* made = new ManagementSplitViewController(
        {w.notifications, w.defaults, *w.hub, *w.central, w.alerts, w.views,
         [pens](std::string_view) { return pens; }, [](std::string_view, std::string_view) { return false; }});
    made->show();
    // Posted after show(), with the mac of a listed but unconnected pen, so the panel sees a
    // connect attempt for a pen it already lists.
    if (withPens)
        w.notifications.post(shell::notification::connectingTryPenIsExist,
                             {{"connectingTryMac", std::string("0a0b0c0d0e0f")}});
    // Cleared after the panel is built, so the dongle exists only while construction reads the
    // pens and is not present for the next view built from the shared world.
    w.hub->clearConnectedHIDDict();
    return made;
}

QWidget* nameSheet()
{
    World& w = world();
    auto* sheet = new PenNameSettingViewController(
        {w.notifications, w.defaults, *w.hub, *w.profiles, [](std::string_view, std::string_view, std::string_view) {}},
        nullptr);
    sheet->setCurrentPenSubName(QStringLiteral("Desk pen"));
    sheet->setPenNameSettingRequestMac(QStringLiteral("a1b2c3d4e5f6"));
    sheet->show();
    // Found by object name, so renaming the field in the view breaks this gallery state.
    auto* entry = sheet->findChild<QLineEdit*>(QStringLiteral("penNameSettingTextField"));
    // Typed on past the limit: the last character goes again and the message shows.
    for (const QChar character : QStringLiteral(" for the sketchbook")) {
        // Moves the cursor to the end without selecting, so each character is appended.
        entry->end(false);
        entry->insert(character);
    }
    return sheet;
}

enum class PasswordState { current, newPassword, repeat, waiting, failed };

QWidget* passwordSheet(PasswordState state)
{
    World& w = world();
    // One in-memory store serves every password sheet; each call sets the key's state before the
    // sheet is built.
    static const auto credentials = shell::CredentialStore::makeInMemory();
    const std::string key = shell::penPasswordKey("Guest", "a1b2c3d4e5f6");
    // The new-password and repeat states start with no saved password; the others start with 1234
    // saved.
    if (state == PasswordState::newPassword || state == PasswordState::repeat)
        credentials->remove(key);
    else
        credentials->write(key, "1234");
    auto* sheet = new PasswordSettingViewController({w.defaults, *w.hub, *credentials, w.scheduler, w.alerts}, nullptr);
    sheet->setPasswordSettingRequestMac(QStringLiteral("a1b2c3d4e5f6"));
    sheet->show();
    auto* entry = sheet->findChild<QLineEdit*>(QStringLiteral("passwordSettingSecureTextField"));
    // Each entry sets the field and then presses confirm.
    const auto enter = [sheet, entry](const char* digits) {
        entry->setText(QLatin1String(digits));
        sheet->passwordSettingConfirmButtonAction();
    };
    // One entry with no saved password.
    if (state == PasswordState::repeat)
        enter("5678");
    if (state == PasswordState::waiting || state == PasswordState::failed) {
        // With 1234 saved: the current password first, then the new one twice.
        for (const char* digits : {"1234", "5678", "5678"})
            enter(digits);
    }
    if (state == PasswordState::failed)
        w.scheduler.advance(PasswordSettingViewController::kAnswerTimeout);
    return sheet;
}

} // namespace

QUORVEL_GALLERY_VIEW("managementSVC", [] { return panel(true); }, QSize(740, 700));
QUORVEL_GALLERY_VIEW("managementSVCNoPen", [] { return panel(false); }, QSize(740, 700));
QUORVEL_GALLERY_VIEW("managementSVCWithDongle", [] { return panel(true, Dongle::present); }, QSize(740, 700));
QUORVEL_GALLERY_VIEW("penNameSettingVCLimit", [] { return nameSheet(); });
QUORVEL_GALLERY_VIEW("passwordSettingVC", [] { return passwordSheet(PasswordState::current); });
QUORVEL_GALLERY_VIEW("passwordSettingVCNewPassword", [] { return passwordSheet(PasswordState::newPassword); });
QUORVEL_GALLERY_VIEW("passwordSettingVCConfirmNewPassword", [] { return passwordSheet(PasswordState::repeat); });
QUORVEL_GALLERY_VIEW("passwordSettingVCWaiting", [] { return passwordSheet(PasswordState::waiting); });
QUORVEL_GALLERY_VIEW("passwordSettingVCFailed", [] { return passwordSheet(PasswordState::failed); });
