#pragma once

// The program's start-up set-up of what every window uses, in main() right after the application
// object and before the program makes the pens' central (the pens' version requests carry the
// application version set here):
//  - the application's name, organisation and version (currentAppVersion());
//  - postToMain() on the Qt event loop;
//  - the program's user defaults in the settings file (mode 0600), with the default settings registered,
//    returned for the program to hand down;
//  - the interface language of the system (the launch replaces it with the stored choice);
//  - the sound output.
// The launch then applies the stored language and loads the program's credential store, each at its
// place in the launch order.
#include <memory>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

std::shared_ptr<platform::UserDefaults> installShellServices();

} // namespace quorvel::shell
