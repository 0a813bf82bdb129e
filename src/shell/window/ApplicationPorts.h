#pragma once

#include "shell/window/StatusMenu.h"

#include <functional>
#include <string>

namespace quorvel::shell {

class ZorWindowController;

// The application delegate as the other folders reach it: the one window, the status menus, the
// launch's gates and the one way to quit.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual ZorWindowController& zorWindowController() = 0;
    virtual void makeLoginStatusBarMenu() = 0;
    virtual void makeStatusBarMenu() = 0;
    // Puts another menu in the status item (the current one stays until the next call).
    virtual void setStatusBarMenu(const StatusMenu& menu) = 0;
    // Where the status item's icon is on the screen; empty without a tray or when it does not tell.
    virtual QRect statusItemGeometry() const { return {}; }
    virtual void continueLaunchAfterVersionCheck() = 0;
    virtual void checkTermsOfUseAgreement() = 0;
    // Runs the quit steps once and ends the program.
    virtual void terminate() = 0;
};

// The login manager of the accounts folder: swaps the window's content and exchanges the code that
// the URL scheme brings back (it checks code, state and host itself).
class LoginManager {
public:
    virtual ~LoginManager() = default;

    virtual void showLoginViewController() = 0;
    virtual void showMainSplitViewController() = 0;
    virtual void getAuthorizeToken(const std::string& code, const std::string& state, const std::string& host) = 0;
};

// The launch's version check: it ends in exactly one of these.
enum class VersionCheckOutcome {
    continueLaunch,  // nothing to install now: the launch goes on
    stopLaunch,      // a new version was downloaded: the window keeps what it has
    quit,            // this version is no longer supported: the program ends
};

class VersionCheck {
public:
    virtual ~VersionCheck() = default;

    // Answers once, on the main thread.
    virtual void checkAtLaunch(std::function<void(VersionCheckOutcome)> done) = 0;
};

} // namespace quorvel::shell
