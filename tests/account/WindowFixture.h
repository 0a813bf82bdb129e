#pragma once

#include "account/LoginRouting.h"
#include "account/SignInFixture.h"
#include "account/SignOut.h"
#include "fakes/FakeSynchronizer.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/window/ZorWindowController.h"

#include <string>
#include <vector>

namespace quorvel::account::test {

// What the login views reach of the program's delegate: the one window, and the login menu counted.
struct WindowDelegate {
    void makeLoginStatusBarMenu() { ++loginMenus; }

    shell::ZorWindowController window;
    int loginMenus = 0;
};

// SignIn on a real window: the routings swap its content for views of the factory (plain stand-ins
// for the main view and the login view), and sign-out reaches recording fakes. Every effect goes to
// `log_` in order.
class OnWindow : public SignIn {
protected:
    void SetUp() override
    {
        SignIn::SetUp();
        views_.registerMaker(shell::storyboard::mainSVC, [] { return new QWidget; });
        views_.registerMaker(shell::storyboard::loginVC, [] { return new QWidget; });
        manager_ = std::make_unique<ZorLoginManager>(ZorLoginManager::Services{
            network_, *configuration_, loginData(), clock_, *alerts_, [this](const QUrl& page, std::function<void()>) { opened_.push_back(page); },
            [this] { showMainSplitView(delegate_.window, views_, leaving()); },
            [this] { showLoginView(delegate_.window, views_, leaving()); }, std::chrono::milliseconds(300)});
        synchronizer_.onCancel = [this] { log_.push_back("cancel synchronisation"); };
    }
    LeavingContent leaving()
    {
        return [this](QWidget& content) { log_.push_back("leaving " + shell::StoryboardFactory::identifierOf(&content)); };
    }

    std::string contentIdentifier() const { return shell::StoryboardFactory::identifierOf(delegate_.window.content()); }

    SignOutServices signOutServices()
    {
        return {[this] { log_.push_back("stop scan"); },
                [this](std::string_view account) { log_.push_back("disconnect pens of " + std::string(account)); },
                [this] { log_.push_back("disconnect dongles"); },
                [this] { log_.push_back("close players"); },
                loginData(),
                synchronizer_,
                *manager_};
    }

    // The main view's and the login view's stand-ins; a test may register the real ones.
    shell::StoryboardFactory views_;
    WindowDelegate delegate_;
    fakes::FakeSynchronizer synchronizer_;
    std::vector<std::string> log_;
};

} // namespace quorvel::account::test
