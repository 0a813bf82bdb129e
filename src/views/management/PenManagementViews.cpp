#include "views/management/PenManagementViews.h"

#include "shell/window/StoryboardFactory.h"
#include "store/RegisteredPens.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/password/PasswordSettingViewController.h"
#include "views/management/PenNameSettingViewController.h"

namespace quorvel::views {

void registerPenManagementViews(PenManagementViewServices services)
{
    namespace ids = shell::storyboard;
    shell::processViews().registerMaker(ids::managementSVC, [services] {
        return new ManagementSplitViewController({services.notifications, services.defaults, services.hub,
                                                  services.central, services.alerts, store::getMyPenList,
                                                  store::isPenExist});
    });
    shell::processViews().registerMaker(ids::penNameSettingVC, [services] {
        return new PenNameSettingViewController(
            {services.notifications, services.defaults, services.hub, services.profiles,
             [](std::string_view mac, std::string_view name, std::string_view account) {
                 store::changeSubNamePen(mac, name, account);
             }},
            nullptr);
    });
    shell::processViews().registerMaker(ids::passwordSettingVC, [services] {
        return new PasswordSettingViewController(
            {services.defaults, services.hub, services.credentials, services.scheduler, services.alerts}, nullptr);
    });
}

} // namespace quorvel::views
