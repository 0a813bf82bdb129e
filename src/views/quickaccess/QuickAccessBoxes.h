#pragma once

#include "views/quickaccess/QuickAccessFocus.h"
#include "views/quickaccess/QuickAccessPorts.h"

#include <memory>

namespace quorvel::shell {
class Alerts;
class DesktopOpener;
}
namespace quorvel::store {
class BookmarkManager;
}

namespace quorvel::views {

class QuickAccessSplitViewController;

struct QuickAccessBoxServices {
    const TavoAccessProbe& tavo;
    // Asks for the device's folder and keeps the consent.
    const store::BookmarkManager& bookmarks;
    shell::DesktopOpener& opener;
    shell::Alerts& alerts;
};

// The boxes of the quick-access panel: each click goes through the focus machine and its steps
// are carried out on the panel, its pen list, the right item of its window, the alerts and the
// folder chooser. Owned by the panel; main thread.
class QuickAccessBoxes final : public QuickAccessBoxActions {
public:
    QuickAccessBoxes(QuickAccessSplitViewController& panel, QuickAccessBoxServices services);
    ~QuickAccessBoxes() override;

    void quorvelBoxViewClickAction() override;
    void tavoBoxViewClickAction() override;
    void settingBoxViewClickAction() override;
    void csCenterBoxViewClickAction() override;
    void ombrithBoxClickAction() override;
    void ombrithHelpImageButtonAction() override;
    void ombrithBoxHovered(bool entered) override;
    void setQuorvelClickUI() override;

    // The chooser's end: OK with the folder chosen, or refused.
    void handleTavoPermissionPanelResponse(bool accepted, const std::optional<QUrl>& chosen, const QString& devicePath);

private:
    void apply(const QuickAccessEffects& effects);
    void apply(const QuickAccessEffect& effect);
    void askPermission(const QString& deviceName);
    void openPermissionPanel(const QString& filePath);

    QuickAccessSplitViewController& panel_;
    QuickAccessBoxServices services_;
    QuickAccessFocus focus_;
    // A modal question may outlast the panel: steps after it look here first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The boxes' maker for the panel's services.
std::function<std::unique_ptr<QuickAccessBoxActions>(QuickAccessSplitViewController&)>
makeQuickAccessBoxes(QuickAccessBoxServices services);

} // namespace quorvel::views
