#pragma once

#include "account/NoticePopup.h"
#include "account/VersionControlHelper.h"
#include "shell/window/ApplicationPorts.h"
#include "shell/window/StatusMenu.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <string>

namespace quorvel::shell {
class Alerts;
class DesktopOpener;
class StoryboardFactory;
}

namespace quorvel::account {

// The launch's version check. It asks, one after the other, for the latest version and the store
// link, and for the forced flag when a newer version exists; then either the program is no longer
// supported (alert, store page, quit), or the update is offered, or the launch simply goes on.
// An accepted update shows the download menu and popup, downloads into Downloads, shows the file in
// its folder and quits; any failure on that way hands the launch back. Every path ends in exactly one
// answer to checkAtLaunch. Main thread.
class VersionGate final : public QObject, public shell::VersionCheck {
public:
    struct Ports {
        VersionControlHelper& helper;
        // The store page and the downloaded update's folder.
        shell::DesktopOpener& opener;
        shell::Alerts& alerts;
        // Makes the download popup's content.
        const shell::StoryboardFactory& views;
        // The status item's menu, and where its icon is (empty: the popup is centred).
        std::function<void(const shell::StatusMenu&)> setStatusMenu;
        std::function<QRect()> statusIconGeometry;
        // The version this program is.
        std::string currentVersion = VersionControlHelper::currentAppVersion();
    };

    explicit VersionGate(Ports ports, QObject* parent = nullptr);

    void checkAtLaunch(std::function<void(shell::VersionCheckOutcome)> done) override;

    // The download popup while it shows; null otherwise.
    QWidget* popupWindow() const { return popup_.window(); }

private:
    void checkStoreLink(const std::string& latestVersion, const std::string& currentVersion);
    void handleStoreLink(const std::string& storeLink, const std::string& latestVersion,
                         const std::string& currentVersion);
    void showNotSupportedAlert(const QUrl& storePage);
    void presentNewVersionAlert(bool isForced, const std::string& latestVersion);
    void handleNewVersionAnswer(bool accepted, const std::string& latestVersion);
    void startLatestVersionDownload(const std::string& urlString, const std::string& latestVersion);
    void downloadEnded(const VersionControlHelper::DownloadResult& result);
    // Closes the popup and answers once.
    void finish(shell::VersionCheckOutcome outcome);

    Ports ports_;
    NoticePopup popup_;
    std::function<void(shell::VersionCheckOutcome)> done_;
};

} // namespace quorvel::account
