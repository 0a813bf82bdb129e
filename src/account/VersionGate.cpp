/*
 * Runs the launch-time version check as a chain of asynchronous helper calls, each reply passing
 * its results to the next method. The chain asks for the latest version, then the store link, then
 * applies the rules' decision, and for an offered update asks for the forced flag, the alert
 * answer, the download address and finally the download. Alerts are posted to the main queue and
 * guarded by a QPointer, so a gate destroyed in the meantime does nothing. Every path ends in
 * finish, which closes the popup and answers the stored callback at most once.
 */
#include "account/VersionGate.h"

#include "account/VersionGateRules.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/Localization.h"

#include <QFile>
#include <QPointer>

namespace quorvel::account {
namespace {
using Outcome = shell::VersionCheckOutcome;
using Kind = VersionControlHelper::DownloadResult::Kind;
} // namespace

// The popup is built from the views factory held in ports_, so ports_ must be initialised first;
// its declaration before popup_ in the header ensures that.
VersionGate::VersionGate(Ports ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), popup_(ports_.views)
{
}

void VersionGate::checkAtLaunch(std::function<void(shell::VersionCheckOutcome)> done)
{
    // Kept until finish; a later call replaces a callback that has not been answered yet.
    done_ = std::move(done);
    ports_.helper.getApplicationLatestVersion(
        [this, current = ports_.currentVersion](std::string latest) { checkStoreLink(latest, current); });
}

void VersionGate::checkStoreLink(const std::string& latestVersion, const std::string& currentVersion)
{
    // Asked whatever the version's answer was: a program no longer supported is told so even then.
    ports_.helper.getBundleAndAppStoreURL([this, latestVersion, currentVersion](std::string storeLink) {
        handleStoreLink(storeLink, latestVersion, currentVersion);
    });
}

void VersionGate::handleStoreLink(const std::string& storeLink, const std::string& latestVersion,
                                  const std::string& currentVersion)
{
    switch (decideAfterStoreLink(storeLink, latestVersion, currentVersion)) {
    case GateDecision::notSupported:
        // The optional holds a value here, because notSupported is chosen only when
        // storePageOfLink returned a page.
        showNotSupportedAlert(*storePageOfLink(storeLink));
        return;
    case GateDecision::continueLaunch:
        if (!storeLink.empty())
            platform::trace("VersionGate: the store link names no https page; the launch goes on");
        finish(Outcome::continueLaunch);
        return;
    case GateDecision::offerUpdate:
        // The forced flag is asked for only here, and it picks which alert is shown.
        ports_.helper.isForceDownload(
            [this, latestVersion](bool forced) { presentNewVersionAlert(forced, latestVersion); });
        return;
    }
}

void VersionGate::showNotSupportedAlert(const QUrl& storePage)
{
    // Alerts are modal: each runs on a turn of its own, not inside a reply's signal.
    platform::postToMain([this, alive = QPointer<VersionGate>(this), storePage] {
        // The gate may be destroyed before this turn runs; then no alert shows and nothing is
        // answered.
        if (!alive)
            return;
        // True means the user took the button, and only then is the store page opened; the launch
        // quits either way.
        if (ports_.alerts.showSingleButtonAlert(shell::localized("Quorvel_Not_Support"),
                                                shell::localized("Dialog_Direct_Link")))
            ports_.opener.openWebPage(storePage);
        finish(Outcome::quit);
    });
}

void VersionGate::presentNewVersionAlert(bool isForced, const std::string& latestVersion)
{
    platform::postToMain([this, alive = QPointer<VersionGate>(this), isForced, latestVersion] {
        if (!alive)
            return;
        const QString message = shell::localized("Dialog_NewVersionExist");
        // A forced update gets the confirm alert and any other update the OK/Cancel one; both
        // report acceptance as true.
        const bool accepted =
            isForced ? ports_.alerts.showConfirmAlert(message) : ports_.alerts.showOkCancelAlert(message);
        handleNewVersionAnswer(accepted, latestVersion);
    });
}

void VersionGate::handleNewVersionAnswer(bool accepted, const std::string& latestVersion)
{
    if (!accepted) {
        finish(Outcome::continueLaunch);
        return;
    }
    // Both hooks are optional; without the geometry, the empty rectangle makes the popup centred.
    if (ports_.setStatusMenu)
        ports_.setStatusMenu(shell::downloadingStatusMenu());
    popup_.show(shell::localized("Dialog_DownloadingNewVersion"),
                ports_.statusIconGeometry ? ports_.statusIconGeometry() : QRect());
    ports_.helper.requestApplicationLatestVersionDownloadURL(
        latestVersion, [this, latestVersion](std::string url) { startLatestVersionDownload(url, latestVersion); });
}

void VersionGate::startLatestVersionDownload(const std::string& urlString, const std::string& latestVersion)
{
    // An empty reply means there is no download address, so the launch goes on without
    // downloading.
    if (urlString.empty()) {
        finish(Outcome::continueLaunch);
        return;
    }
    ports_.helper.downloadApplicationLatestVersion(
        latestVersion, urlString, [this](VersionControlHelper::DownloadResult result) { downloadEnded(result); });
}

void VersionGate::downloadEnded(const VersionControlHelper::DownloadResult& result)
{
    popup_.close();
    // There are three outcomes: failed hands the launch back with no alert, refused shows the
    // update error and continues, and any other is a finished download that is shown in its folder
    // before the quit.
    if (result.kind == Kind::failed) {
        finish(Outcome::continueLaunch);
        return;
    }
    platform::postToMain([this, alive = QPointer<VersionGate>(this), result] {
        if (!alive)
            return;
        if (result.kind == Kind::refused) {
            ports_.alerts.showAlert(shell::localized("Dialog_UpdateError"));
            finish(Outcome::continueLaunch);
            return;
        }
        ports_.alerts.showAlert(shell::localized("Dialog_UpdateFinished"));
        // The update is shown, never opened or run: installing it is the user's choice.
        ports_.opener.revealFile(QFile::decodeName(result.file.c_str()));
        finish(Outcome::quit);
    });
}

void VersionGate::finish(shell::VersionCheckOutcome outcome)
{
    popup_.close();
    // std::exchange empties done_ before the call, so a second finish, including one reached from
    // inside done, finds nothing and the launch is answered once.
    if (auto done = std::exchange(done_, {}))
        done(outcome);
}

} // namespace quorvel::account
