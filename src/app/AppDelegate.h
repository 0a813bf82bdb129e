#pragma once

#include "app/InstanceRequest.h"
#include "app/LaunchServices.h"
#include "app/QuitPath.h"
#include "shell/window/ApplicationPorts.h"
#include "shell/window/ZorWindowController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QUrl;

namespace quorvel::app {

// Drives the life of the program: the launch in its order, the status item and its menus, the
// window's first content, links of the URL scheme, requests of later starts, and the one quit path.
// Main thread only.
class AppDelegate final : public QObject, public shell::ApplicationDelegate {
public:
    // Makes the window and takes the shared central, which brings Bluetooth up.
    explicit AppDelegate(LaunchServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Queues the launch for the event loop's first turn; a link among the arguments follows it.
    void applicationDidFinishLaunching(const QStringList& arguments = {});
    // Requests of later starts; held until the launch has run.
    void handleInstanceRequest(const InstanceRequest& request);
    // The GetURL steps for a link of the program's scheme.
    void manageURL(const QUrl& url);

    void openQuorvelWindow();
    void openSettingWindow();
    void openNotebookPages();
    void appTerminate();
    void openAboutWindow();

    shell::ZorWindowController& zorWindowController() override { return *window_; }
    void makeLoginStatusBarMenu() override;
    void makeStatusBarMenu() override;
    void setStatusBarMenu(const shell::StatusMenu& menu) override;
    QRect statusItemGeometry() const override;
    void continueLaunchAfterVersionCheck() override;
    void checkTermsOfUseAgreement() override;
    void terminate() override;

    QuitPath& quitPath() { return *quitPath_; }
    bool hasTray() const { return hasTray_; }
    QAction* userIdMenuItem() const { return applicationMenuUserID_; }
    QWidget* agreementWindow() const { return agreementWindow_; }
    QWidget* aboutWindow() const { return aboutWindow_; }

private:
    void startApplication();
    void resetSynchronizeFlags();
    void setDefaultLanguage();
    void makeStatusItem();
    void makeApplicationMenu();
    void startVersionCheck();
    void updateUserIdMenuItem();
    void routeToFirstWindow();
    void whenCredentialsLoaded(std::function<void()> then);
    void handleStatusMenuAction(shell::StatusMenuAction action);
    void markPensDisconnected();
    void retranslate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    LaunchServices services_;
    std::unique_ptr<shell::ZorWindowController> window_;
    pen::ble::CentralHelper* centralHelper_ = nullptr;
    QuitPath* quitPath_ = nullptr;
    QPointer<QAction> applicationMenuUserID_;
    QPointer<QAction> aboutItem_;
    QPointer<QAction> notebookPagesItem_;
    QPointer<QWidget> agreementWindow_;
    QPointer<QWidget> aboutWindow_;

    bool hasTray_ = false;
    bool databaseReady_ = false;
    bool launched_ = false;
    bool credentialsLoaded_ = false;
    std::vector<std::function<void()>> afterCredentials_;
    std::vector<InstanceRequest> pendingRequests_;
};

} // namespace quorvel::app
