#pragma once

#include "account/GoogleLoginDataFunction.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::shell {
class Synchronizer;
}

namespace quorvel::account {

class ZorLoginManager;

// What sign-out reaches: the program's services in main(), fakes in tests.
struct SignOutServices {
    std::function<void()> stopScan;
    std::function<void(std::string_view account)> disconnectAllPen;
    std::function<void()> disconnectAllHID;
    // Closes every audio player window, ending its playback.
    std::function<void()> closePlayerWindows;
    GoogleLoginDataFunction loginData;
    shell::Synchronizer& synchronizer;
    ZorLoginManager& loginManager;
};

// Signs the account out, without asking: scanning stops at once so no pen is found meanwhile; on the
// main queue's next turn the account's pens and the dongles are disconnected, the stored login is
// forgotten, the synchronisation cancelled, every sheet ended, the player windows closed, the login
// manager made idle and the login view shown. Main thread.
void logout(const std::string& account, const SignOutServices& services);

// The titles of the account pop-up: the signed-in account's email, or "Guest" for the guest; none
// when the stored entry does not decode.
std::vector<std::string> loginAccountTitles(const std::string& lastLoginAccount, const GoogleLoginDataFunction& loginData);

} // namespace quorvel::account
