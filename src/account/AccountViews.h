#pragma once

#include "account/LoginViewController.h"
#include "account/UserAgreementWindow.h"

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::shell {
class DesktopOpener;
class StoryboardFactory;
}

namespace quorvel::account {

class ZorLoginManager;

// Registers the login view ("loginVC") with the view factory. The services outlive every view.
void registerAccountViews(shell::StoryboardFactory& views, ZorLoginManager& loginManager, shell::DesktopOpener& opener,
                          platform::UserDefaults& defaults, std::function<void()> makeLoginStatusBarMenu,
                          LoginViewController::SignInInWindow signInInWindow = {});

// Registers the start-up gates' views: the terms-of-use window ("userAgreementVC") over `agreement`,
// and the download popup's content ("noticePopupVC").
void registerStartUpGateViews(shell::StoryboardFactory& views, const UserAgreementWindow::Ports& agreement);

} // namespace quorvel::account
