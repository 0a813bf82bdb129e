/*
 * Registers makers with the view factory, each building a new view every time it is called.
 */
#include "account/AccountViews.h"

#include "account/LoginViewController.h"
#include "account/NoticePopup.h"
#include "shell/window/StoryboardFactory.h"

namespace quorvel::account {

void registerAccountViews(shell::StoryboardFactory& views, ZorLoginManager& loginManager, shell::DesktopOpener& opener,
                          platform::UserDefaults& defaults, std::function<void()> makeLoginStatusBarMenu,
                          LoginViewController::SignInInWindow signInInWindow)
{
    // The three services are captured by reference, so they must outlive every call of this maker;
    // the two callbacks are copied in.
    views.registerMaker(shell::storyboard::loginVC, [&loginManager, &opener, &defaults, makeLoginStatusBarMenu,
                                                     signInInWindow] {
        return new LoginViewController(loginManager, opener, defaults, makeLoginStatusBarMenu, signInInWindow);
    });
}

void registerStartUpGateViews(shell::StoryboardFactory& views, const UserAgreementWindow::Ports& agreement)
{
    // `agreement` is copied into the maker, so the caller's ports need not outlive this call.
    views.registerMaker(shell::storyboard::userAgreementVC, [agreement] { return new UserAgreementWindow(agreement); });
    views.registerMaker(shell::storyboard::noticePopupVC, [] { return new NoticePopupViewController; });
}

} // namespace quorvel::account
