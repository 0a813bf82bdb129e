// Where the quick-access panel is fastened to the program: the pens' live dots, the recording
// device's mounts and the link logo.
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/LeftPanelPorts.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/Sheet.h"

namespace quorvel::views {

void QuickAccessSplitViewController::installDotDelegate()
{
    // The previous holder's closure goes; this one holds the panel weakly and copies what it hands on.
    services_.hub.dotDelegate.set([alive = std::weak_ptr(alive_)](const pen::Dot& dot,
                                                                  pen::PenConnectingType connectingType,
                                                                  const pen::ZorPenHelper::Controller& controller) {
        if (alive.expired())
            return;
        platform::postToMain([alive, dot, connectingType, controller] {
            const auto panel = alive.lock();
            if (panel && (*panel)->services_.liveStrokes)
                (*panel)->services_.liveStrokes->handleRealtimeDot(dot, connectingType, controller);
        });
    });
}

void QuickAccessSplitViewController::didMount(const store::MountedVolume& volume)
{
    platform::trace("QuickAccessSplitViewController didMount");
    if (!store::isTavoVolume(volume))
        return;
    setTavoConnectedState();
    if (services_.defaults.boolForKey(shell::defaultsKey::goToTavoVCWhenTavoConnected)) {
        nextTurn([](auto& panel) {
            panel.window()->raise();
            panel.window()->activateWindow();
        });
    }
    // Whatever the setting: the pens box first, then the device's box.
    boxActions_->quorvelBoxViewClickAction();
    boxActions_->tavoBoxViewClickAction();
}

void QuickAccessSplitViewController::didUnMount(const store::MountedVolume& volume)
{
    if (!store::isTavoVolume(volume))
        return;
    platform::trace("QuickAccessSplitViewController didUnMount: the recording device left");
    shell::removeAllAttachedSheets();
    setTavoDisconnectedState();
}

void QuickAccessSplitViewController::setTavoConnectedState()
{
    isTavoConnected_ = true;
    services_.defaults.set(shell::defaultsKey::isTavoDataTransfered, false);
    services_.defaults.set(shell::defaultsKey::isTavoDataInitialized, false);
    const auto volumes = services_.storage.tavoStorageInfoList();
    zorStorageData_ = volumes && !volumes->empty() ? std::optional(volumes->front()) : std::nullopt;
    nextTurn([](auto& panel) { panel.applyLogoRule(); });
}

void QuickAccessSplitViewController::setTavoDisconnectedState()
{
    isTavoConnected_ = false;
    zorStorageData_.reset();
    nextTurn([](auto& panel) { panel.applyLogoRule(); });
}

void QuickAccessSplitViewController::applyLogoRule()
{
    // On only while an extension is connected and the device is mounted.
    if (isClientConnected_ && isTavoConnected_)
        setOmbrithLogo("logo-ink-on", "#Bg2");
    else
        setOmbrithLogo("logo-ink-off", "#LNB_F2");
}

} // namespace quorvel::views
