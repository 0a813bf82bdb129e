#pragma once

namespace quorvel::platform {
class NotificationCenter;
class Scheduler;
class UserDefaults;
}
namespace quorvel::pen {
class PenProfileHelper;
class ZorPenHelper;
}
namespace quorvel::pen::ble {
class CentralHelper;
}
namespace quorvel::shell {
class Alerts;
class CredentialStore;
class StoryboardFactory;
}

namespace quorvel::views {

// What the pen management panel and its two sheets are made with in the program.
struct PenManagementViewServices {
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    // On the GUI thread.
    platform::Scheduler& scheduler;
    pen::ZorPenHelper& hub;
    pen::PenProfileHelper& profiles;
    pen::ble::CentralHelper& central;
    shell::CredentialStore& credentials;
    shell::Alerts& alerts;
};

// The view factory makes "managementSVC", "penNameSettingVC" and "passwordSettingVC" from these,
// over the store's registered pens. The sheets come without a presenter: present them on one.
void registerPenManagementViews(shell::StoryboardFactory& views, PenManagementViewServices services);

} // namespace quorvel::views
