#pragma once

#include <string>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::sync {

// The failure kept in the defaults as the settings pane shows it, in the interface language;
// "Undefined Error" when none can be read.
std::string getInkServerSyncErrorReason(const platform::UserDefaults& defaults);

} // namespace quorvel::sync
