/*
 * Runs the main view's two repeating timers on the shared scheduler. The battery poll asks the
 * parser of each connected pen for its settings. The sync tick starts a synchronisation when
 * auto-sync is on and no run is marked running. checkUserHandle starts the sync timer only once
 * the account has an ink-store handle, and makes one if there is none. The guest account never
 * gets a sync timer.
 */
#include "app/MainViewTimers.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/Synchronizer.h"

namespace quorvel::app {

// The timers take the scheduler from services_, which is declared before them and so is already
// initialised here.
MainViewTimers::MainViewTimers(std::string account, Services services)
    : account_(std::move(account))
    , services_(std::move(services))
    , batteryLevelTimer_(services_.scheduler)
    , syncTimer_(services_.scheduler)
{
}

bool MainViewTimers::isGuest() const
{
    return account_ == "Guest";
}

void MainViewTimers::makeBatteryLevelTimer(platform::Duration interval)
{
    batteryLevelTimer_.start(interval, [this] { pollBattery(); });
}

void MainViewTimers::pollBattery()
{
    // The answers come back as "penSettingRequestFinished".
    for (const std::string& mac : services_.connectedPenMacs(account_)) {
        // A MAC whose pen the hub no longer has, or whose link has no parser yet, is skipped
        // without a request.
        const auto link = services_.hub.penForMacAddress(mac);
        if (link && link->parser)
            link->parser->requestPenSettingInfo();
    }
}

void MainViewTimers::checkUserHandle()
{
    if (isGuest())
        return;
    if (services_.hasUserHandle(account_)) {
        isHandleCheckingFinished_ = true;
        makeSyncTimer();
        return;
    }
    // Through the weak reference, a reply that comes after this object is gone does nothing. A
    // failed creation leaves the check unfinished and starts no timer.
    services_.synchronizer.createUserDataHandle([weak = weak_from_this()](bool created) {
        const auto self = weak.lock();
        if (!self || !created)
            return;
        self->isHandleCheckingFinished_ = true;
        self->makeSyncTimer();
    });
}

void MainViewTimers::makeSyncTimer(platform::Duration interval)
{
    // Stopping here means that asking a guest account for the timer also clears one already
    // running.
    if (isGuest()) {
        syncTimer_.stop();
        return;
    }
    // Switched off: a running tick goes on until the settings stop it.
    if (!services_.defaults.boolForKey("isAutoSynchronizeOn"))
        return;
    syncTimer_.start(interval, [this] { syncTick(); });
}

void MainViewTimers::syncTick()
{
    if (isGuest() || !services_.defaults.boolForKey("isAutoSynchronizeOn"))
        return;
    // Skips the tick while a run, started by the tick or from elsewhere, is marked running in the
    // defaults.
    if (services_.defaults.stringForKey("inkServerSynchronizeState") == "running") {
        platform::trace("sync tick: a synchronisation is running... return");
        return;
    }
    services_.synchronizer.startSynchronize();
}

void MainViewTimers::invalidateSyncTimer()
{
    syncTimer_.stop();
}

void MainViewTimers::removeTimers()
{
    syncTimer_.stop();
    batteryLevelTimer_.stop();
}

} // namespace quorvel::app
