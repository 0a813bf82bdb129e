#include "account/AccountViews.h"

#include "account/LoginViewController.h"
#include "shell/StoryboardFactory.h"

namespace quorvel::account {

void registerAccountViews(ZorLoginManager& loginManager, shell::DesktopOpener& opener, platform::UserDefaults& defaults)
{
    shell::StoryboardFactory::registerMaker(shell::storyboard::loginVC, [&loginManager, &opener, &defaults] {
        return new LoginViewController(loginManager, opener, defaults);
    });
}

} // namespace quorvel::account
