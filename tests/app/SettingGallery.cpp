// The settings pane in the gallery: an account's pane after a synchronisation, one whose last
// synchronisation failed, the guest's, and an account's on a desktop without a tray.
#include "SettingPaneFixture.h"

#include "gallery/Gallery.h"
#include "shell/window/AlertBox.h"
#include "shell/TextHelpers.h"

#include <QDateTime>
#include <QMessageBox>

namespace {
using quorvel::app::SettingSplitViewController;
using quorvel::app::testing::SettingPaneFixture;

SettingPaneFixture& fixture(const char* account)
{
    // Kept for the program's life: the gallery renders after every test has run.
    static auto* signedIn = new SettingPaneFixture("maker@example.com");
    static auto* guest = new SettingPaneFixture("Guest");
    return std::string_view(account) == "Guest" ? *guest : *signedIn;
}

QWidget* pane(const char* account, const char* state, bool hasTray = true)
{
    SettingPaneFixture& f = fixture(account);
    // The dates follow the interface language, as the pane's language pop-up sets it.
    const bool korean = quorvel::shell::localized("Setting_title") != QStringLiteral("Settings");
    f.defaults.set("supportingAppLanguage", std::int64_t{korean ? 0 : 1});
    f.defaults.set("inkServerSynchronizeState", std::string(state));
    // The failure shown is a refused sign-in: the pane offers a new one.
    f.synchronizer.signInNeeded = std::string_view(state) == "error";
    const QDateTime success(QDate(2024, 12, 30), QTime(9, 5), QTimeZone::utc());
    f.defaults.set("lastSynchronizedDate_Success",
                   quorvel::platform::Timestamp(std::chrono::milliseconds(success.toMSecsSinceEpoch())));
    f.defaults.set("tavoPenDataDestination",
                   std::string("file:///home/maker/.local/share/Quorvel/TavoData/5JxWq8Rz0_kLm2Vb3nYt"));
    f.defaults.set("isBGMOn", true);
    f.defaults.set("goToTavoVCWhenTavoConnected", false);
    auto services = f.services();
    // This page's own answer, not the shared fixture's, whatever page is rendered next.
    services.hasTray = [hasTray] { return hasTray; };
    return new SettingSplitViewController(std::move(services));
}
} // namespace

QUORVEL_GALLERY_VIEW("settingSVC", [] { return pane("maker@example.com", "finished"); }, QSize(741, 700));
QUORVEL_GALLERY_VIEW("settingSVCSyncError", [] { return pane("maker@example.com", "error"); }, QSize(741, 700));
QUORVEL_GALLERY_VIEW("settingSVCGuest", [] { return pane("Guest", "none"); }, QSize(741, 700));
// A desktop without a tray, where closing the window quits.
QUORVEL_GALLERY_VIEW("settingSVCNoTray", [] { return pane("maker@example.com", "finished", false); }, QSize(741, 700));

// Start at login that could not be changed, with the reason the login item gives.
QUORVEL_GALLERY_VIEW("startUpProgramFailedAlert", []() -> QWidget* {
    using quorvel::shell::localized;
    const std::string reason = "Cannot create the folder /home/maker/.config/autostart";
    return quorvel::shell::makeAlertBox(
        nullptr, QStringLiteral("Quorvel"),
        QString::fromStdString(quorvel::shell::formatWithText(quorvel::shell::localizedText("Setting_startUpProgram_failed"), reason)),
        {localized("Dialog_OK")});
});
