/*
 * Sign-out runs in two stages. logout stops the scan inside the call, then posts the rest to the
 * main queue with its own copy of the services, so the caller's struct need not outlive the call.
 * loginAccountTitles turns the stored login entries into the titles of the account pop-up.
 */
#include "account/SignOut.h"

#include "account/ZorLoginManager.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/Sheet.h"
#include "shell/Synchronizer.h"

namespace quorvel::account {

void logout(const std::string& account, const SignOutServices& services)
{
    platform::trace("Sign-out");
    if (services.stopScan)
        services.stopScan();
    // The explicit copy keeps the std::function members and the two references, so the
    // synchronizer and login manager must still exist on that later turn.
    platform::postToMain([account, services = SignOutServices(services)]() mutable {
        if (services.disconnectAllPen)
            services.disconnectAllPen(account);
        if (services.disconnectAllHID)
            services.disconnectAllHID();
        services.loginData.removeLogin();
        services.synchronizer.cancelSynchronize();
        shell::endEveryAttachedSheet();
        if (services.closePlayerWindows)
            services.closePlayerWindows();
        services.loginManager.clearSignIn();
        services.loginManager.showLoginViewController();
    });
}

std::vector<std::string> loginAccountTitles(const std::string& lastLoginAccount, const GoogleLoginDataFunction& loginData)
{
    const std::string guest(shell::Guest);
    // With no stored entries, a single guest entry stands in. A last account equal to the guest
    // name then gives one title, and any other account gives an empty list.
    const platform::TextDictionary entries =
        loginData.storedLoginEntries().value_or(platform::TextDictionary{{guest, guest}});
    std::vector<std::string> titles;
    for (const auto& [key, value] : entries) {
        // The guest entry gives a title only when the last account was the guest. The Google entry
        // gives one only for another account, and then only when its account data is read.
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
