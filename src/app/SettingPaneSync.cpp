// The settings pane's synchronisation area: the state the synchronisation keeps, followed while the
// pane is shown, sync-now and help.
#include "app/SettingSplitViewController.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Synchronizer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace quorvel::app {
namespace {
namespace keys = shell::defaultsKey;
namespace names = shell::notification;
} // namespace

void SettingSplitViewController::setUpSynchronizeArea()
{
    QCheckBox* autoSynchronize = switches_[3].checkBox;
    synchronizeErrorTextField_->clear();
    switches_[3].textField->setEnabled(!isGuestPane());
    if (isGuestPane()) {
        autoSynchronize->setEnabled(false);
        synchronizeNowButton_->hide();
        synchronizeStateTextField_->setText(shell::localized("Setting_dataSync_NotSupportToGuest"));
        return;
    }
    autoSynchronize->setEnabled(true);
    synchronizeNowButton_->show();
    // Written by the synchronisation on its own threads: read and shown on the main thread.
    stateObservation_ =
        services_.defaults.observe(keys::inkServerSynchronizeState, [alive = std::weak_ptr(alive_)] {
            platform::postToMain([alive] {
                if (const auto pane = alive.lock())
                    (*pane)->showSynchronizeState();
            });
        });
    showSynchronizeState();
}

void SettingSplitViewController::showSynchronizeState()
{
    const SyncStateDisplay::Texts texts = services_.syncState.texts(services_.defaults);
    synchronizeStateTextField_->setText(texts.state);
    synchronizeErrorTextField_->setText(texts.error);
    synchronizeErrorTextField_->setVisible(!texts.error.isEmpty());
    // Only a new sign-in mends a refused one: that is what the pane offers instead of another try.
    const bool signInNeeded = services_.synchronizer.isSignInNeeded();
    signInAgainButton_->setVisible(signInNeeded);
    synchronizeNowButton_->setVisible(!signInNeeded);
}

void SettingSplitViewController::synchronizeNow()
{
    auto& defaults = services_.defaults;
    // The user asks now: earlier failures no longer hold the run back.
    services_.synchronizer.resetBackOff();
    if (defaults.stringForKey(keys::inkServerSynchronizeState) == "error")
        defaults.set(keys::inkServerSynchronizeState, std::string("none"));
    // The restarted tick fires at once and starts the run.
    if (defaults.boolForKey(keys::isAutoSynchronizeOn)) {
        services_.notifications.post(names::restartInkServerSyncTimer);
        return;
    }
    if (defaults.stringForKey(keys::inkServerSynchronizeState) == "running")
        return;
    services_.synchronizer.startSynchronize();
}

void SettingSplitViewController::openSynchronizeHelp()
{
    services_.opener.openLocalizedWebPage("synchronizeHelpURL");
}

} // namespace quorvel::app
