// The main view in the gallery, on the same fakes as its tests, with the program's quick-access panel
// and the account pop-up at its foot.
#include "account/AccountPopUpButton.h"
#include "account/ZorLoginManager.h"
#include "app/DongleOpenFailure.h"
#include "app/MainViewFixture.h"
#include "app/ProgramMainView.h"
#include "fakes/FakeVolumes.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "gallery/Gallery.h"
#include "platform/LocalizedFormat.h"
#include "platform/ServiceConfiguration.h"
#include "shell/window/AlertBox.h"
#include "shell/Localization.h"

#include <QMessageBox>
#include <QNetworkAccessManager>

namespace {
using namespace quorvel;

// Kept for the program's life: the gallery renders after every test has run.
struct GalleryMainView {
    // The gallery's fixture is signed in as this example account, which the account pop-up below
    // is built for.
    app::testing::MainViewFixture fixture{"lee.jiwoo@example.com"};
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    QNetworkAccessManager network;
    const platform::ServiceConfiguration configuration = platform::ServiceConfiguration::load();
    account::GoogleLoginDataFunction loginData{std::make_shared<platform::InMemoryUserDefaults>(),
                                               shell::CredentialStore::makeInMemory()};
    // The login manager runs on the fixture's virtual scheduler and scripted alerts, with its last
    // three ports left empty.
    account::ZorLoginManager manager{
        {network, configuration, loginData, fixture.scheduler, *fixture.alerts, {}, {}, {}}};

    // Installs the quick-access panel maker and the account pop-up on the fixture before the
    // gallery calls services(), so the view it makes gets both.
    GalleryMainView()
    {
        fixture.makeQuickAccessPanel = app::quickAccessPanelMaker(
            {fixture.notifications, fixture.defaults, fixture.scheduler, *fixture.hub, mounts, volumes, bridge,
             nullptr, nullptr, nullptr, nullptr, nullptr},
            nullptr);
        // Captures this, which stays valid because galleryMainView never deletes the object it
        // made.
        fixture.accountPopUp = [this](const std::string& account) {
            return new account::AccountPopUpButton({{}, {}, {}, {}, loginData, fixture.synchronizer, manager}, account);
        };
    }
};

GalleryMainView& galleryMainView()
{
    // Made on first use and never deleted, so the fixture, its window and its hooks are still
    // alive whenever the gallery renders.
    static auto* made = new GalleryMainView;
    return *made;
}
} // namespace

// Registers the main view at 1001×700, the minimum size that the controller test expects of it.
QUORVEL_GALLERY_VIEW("mainSVC", [] { return new quorvel::app::MainSplitViewController(galleryMainView().fixture.services()); },
                     QSize(1001, 700));

// The alerts of the pen connections.
namespace {
// A plain alert box titled "Quorvel", with the localized message for key and a single localized OK
// button.
QWidget* connectionAlert(const char* key)
{
    using quorvel::shell::localized;
    return quorvel::shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), localized(key), {localized("Dialog_OK")});
}
} // namespace

QUORVEL_GALLERY_VIEW("connectionFailAlert", [] { return connectionAlert("Dialog_connectionFail"); });
QUORVEL_GALLERY_VIEW("connectionFailedOverThreeTimesAlert",
                     [] { return connectionAlert("Dialog_connectionFailedOverThreeTimes"); });
QUORVEL_GALLERY_VIEW("notSupportingPenAlert", [] { return connectionAlert("Dialog_notSupportingPen"); });
QUORVEL_GALLERY_VIEW("disconnectedAlert", [] { return connectionAlert("Dialog_disconnected"); });
QUORVEL_GALLERY_VIEW("bluetoothUnavailableAlert", [] { return connectionAlert("Dialog_bluetoothUnavailable"); });

// A USB pen dongle whose serial line could not be opened, for each reason.
namespace {
// Builds a failure record with a fixed system error text and, by default, a serial device node.
// The alert's message comes from dongleOpenFailureText for that record.
QWidget* dongleAlert(quorvel::app::DongleOpenFailure::Reason reason, std::string device = "/dev/ttyACM0")
{
    using quorvel::shell::localized;
    const quorvel::app::DongleOpenFailure failure{reason, std::move(device), "Inappropriate ioctl for device"};
    return quorvel::shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), quorvel::app::dongleOpenFailureText(failure),
                                        {localized("Dialog_OK")});
}
using DongleReason = quorvel::app::DongleOpenFailure::Reason;
} // namespace

QUORVEL_GALLERY_VIEW("dongleAccessDeniedAlert", [] { return dongleAlert(DongleReason::Refused); });
QUORVEL_GALLERY_VIEW("dongleBusyAlert", [] { return dongleAlert(DongleReason::Busy); });
QUORVEL_GALLERY_VIEW("dongleGoneAlert", [] { return dongleAlert(DongleReason::Gone); });
QUORVEL_GALLERY_VIEW("dongleMissingAlert", [] { return dongleAlert(DongleReason::Missing); });
// NoSerialDevice is shown with a sysfs USB device path instead of a tty node.
QUORVEL_GALLERY_VIEW("dongleNoSerialDeviceAlert", [] {
    return dongleAlert(DongleReason::NoSerialDevice, "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4");
});
QUORVEL_GALLERY_VIEW("dongleOpenFailedAlert", [] { return dongleAlert(DongleReason::Failed); });

// The alerts of pen authorisation: the reset after ten refusals, and the two sheet alerts of a pen's levels.
namespace {
// Formats level into the localized text, the same way the controller test expects the sheet
// alerts' messages.
QWidget* levelAlert(const char* key, int level)
{
    using namespace quorvel;
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"),
                               QString::fromStdString(platform::formatWithInteger(shell::localizedText(key), level)),
                               {shell::localized("Dialog_OK")});
}
} // namespace

QUORVEL_GALLERY_VIEW("passwordWrongInitPenDataAlert", [] { return connectionAlert("Dialog_passwordWrongInitPenData"); });
// Both level alerts are shown with the same sample level of 30.
QUORVEL_GALLERY_VIEW("batteryLowSheetAlert", [] { return levelAlert("Dialog_batteryLow", 30); });
QUORVEL_GALLERY_VIEW("storageLowSheetAlert", [] { return levelAlert("Dialog_storageLow", 30); });
