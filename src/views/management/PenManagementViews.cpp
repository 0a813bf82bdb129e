/*
 * Registers makers for the pen management panel and its two settings sheets with the view factory.
 * Each maker builds a fresh view per call from the services it captured by value. The panel reads
 * pens through the store's getMyPenList and isPenExist, and the name sheet saves a rename through
 * changeSubNamePen.
 */
#include "views/management/PenManagementViews.h"

#include "shell/window/StoryboardFactory.h"
#include "store/RegisteredPens.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/password/PasswordSettingViewController.h"
#include "views/management/PenNameSettingViewController.h"

namespace quorvel::views {

void registerPenManagementViews(shell::StoryboardFactory& views, PenManagementViewServices services)
{
    namespace ids = shell::storyboard;
    // This maker captures the factory by reference, so the factory must outlive every call; the
    // panel also gets the factory, to check for other panels' makers.
    views.registerMaker(ids::managementSVC, [&views, services] {
        return new ManagementSplitViewController({services.notifications, services.defaults, services.hub,
                                                  services.central, services.alerts, views, store::getMyPenList,
                                                  store::isPenExist});
    });
    views.registerMaker(ids::penNameSettingVC, [services] {
        return new PenNameSettingViewController(
            {services.notifications, services.defaults, services.hub, services.profiles,
             [](std::string_view mac, std::string_view name, std::string_view account) {
                 store::changeSubNamePen(mac, name, account);
             }},
            nullptr);
    });
    views.registerMaker(ids::passwordSettingVC, [services] {
        return new PasswordSettingViewController(
            {services.defaults, services.hub, services.credentials, services.scheduler, services.alerts}, nullptr);
    });
}

} // namespace quorvel::views
