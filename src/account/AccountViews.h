#pragma once

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::shell {
class DesktopOpener;
}

namespace quorvel::account {

class ZorLoginManager;

// Registers the login view ("loginVC") with the view factory. The services outlive every view.
void registerAccountViews(ZorLoginManager& loginManager, shell::DesktopOpener& opener, platform::UserDefaults& defaults);

} // namespace quorvel::account
