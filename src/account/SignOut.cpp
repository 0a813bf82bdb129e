#include "account/SignOut.h"

#include "account/ZorLoginManager.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/NamesAndKeys.h"
#include "shell/Sheet.h"
#include "shell/StoryboardFactory.h"
#include "shell/Synchronizer.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace quorvel::account {
namespace {

bool isPlayer(const QWidget* widget)
{
    return widget && (shell::StoryboardFactory::identifierOf(widget) == shell::storyboard::playerVC ||
                      widget->objectName() == QLatin1String(shell::storyboard::playerVC.data()));
}

// Closes every window that shows the player, as its close button would.
void closePlayerWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (!window || !window->isVisible())
            continue;
        const auto* mainWindow = qobject_cast<QMainWindow*>(window.data());
        if (isPlayer(mainWindow ? mainWindow->centralWidget() : window.data()))
            window->close();
    }
}

} // namespace

void logout(const std::string& account, const SignOutServices& services)
{
    platform::trace("Sign-out");
    if (services.stopScan)
        services.stopScan();
    platform::postToMain([account, services = SignOutServices(services)]() mutable {
        if (services.disconnectAllPen)
            services.disconnectAllPen(account);
        if (services.disconnectAllHID)
            services.disconnectAllHID();
        services.loginData.removeLogin();
        services.synchronizer.cancelSynchronize();
        shell::endEveryAttachedSheet();
        closePlayerWindows();
        services.loginManager.clearSignIn();
        services.loginManager.showLoginViewController();
    });
}

std::vector<std::string> loginAccountTitles(const std::string& lastLoginAccount, const GoogleLoginDataFunction& loginData)
{
    const std::string guest(shell::Guest);
    const platform::TextDictionary entries =
        loginData.storedLoginEntries().value_or(platform::TextDictionary{{guest, guest}});
    std::vector<std::string> titles;
    for (const auto& [key, value] : entries) {
        if (key == guest && lastLoginAccount == guest) {
            titles.push_back(guest);
        } else if (key == GoogleLoginDataFunction::GoogleLogin && lastLoginAccount != guest) {
            if (const auto entry = loginData.getUserGoogleAccountData())
                titles.push_back(entry->email);
        }
    }
    return titles;
}

} // namespace quorvel::account
