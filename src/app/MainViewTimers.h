#pragma once

#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class Synchronizer;
}

namespace quorvel::app {

// The main view's two periodic timers: the battery poll, which asks every connected pen of the
// account for its settings, and the synchronisation tick of a signed-in account. Each is replaced
// when made again and fires once at once. Main thread.
class MainViewTimers final : public std::enable_shared_from_this<MainViewTimers> {
public:
    static constexpr platform::Duration kBatteryInterval = std::chrono::seconds(150);
    static constexpr platform::Duration kSyncInterval = std::chrono::seconds(10);

    struct Services {
        platform::Scheduler& scheduler;
        pen::ZorPenHelper& hub;
        shell::Synchronizer& synchronizer;
        platform::UserDefaults& defaults;
        // The MACs of the account's pens marked connected, and whether it has an ink-store handle.
        std::function<std::vector<std::string>(std::string_view account)> connectedPenMacs;
        std::function<bool(std::string_view account)> hasUserHandle;
    };

    MainViewTimers(std::string account, Services services);

    void makeBatteryLevelTimer(platform::Duration interval = kBatteryInterval);
    // A signed-in account's handle: the stored one, or a new one; either starts the tick.
    void checkUserHandle();
    void makeSyncTimer(platform::Duration interval = kSyncInterval);
    void invalidateSyncTimer();
    void removeTimers();

    bool isHandleCheckingFinished() const { return isHandleCheckingFinished_; }
    bool hasBatteryTimer() const { return batteryLevelTimer_.isRunning(); }
    bool hasSyncTimer() const { return syncTimer_.isRunning(); }

private:
    bool isGuest() const;
    void pollBattery();
    void syncTick();

    const std::string account_;
    Services services_;
    platform::RepeatingTimer batteryLevelTimer_;
    platform::RepeatingTimer syncTimer_;
    bool isHandleCheckingFinished_ = false;
};

} // namespace quorvel::app
