#pragma once

#include "app/connection/AuthorisationFlow.h"
#include "app/connection/ConnectionCoordinator.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}

namespace quorvel::pen {
class OfflineDataHelper;
}
namespace quorvel::pen::ble {
class CentralHelper;
class ZorPenConenctDelegate;
}

namespace quorvel::app {

// Carries out what the connection coordinator decides: the central, the pen hub, the records,
// notifications, the shell's alerts and sheets, and the two timers on the scheduler. It and its
// coordinator live on the main thread; the central's reports reach it through centralDelegate(),
// which hops onto the main thread first.
class CoordinatorDriver final : public std::enable_shared_from_this<CoordinatorDriver> {
public:
    struct Services {
        pen::ble::CentralHelper& central;
        pen::ZorPenHelper& hub;
        // Its timers fire on the main thread.
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        PenRecords& records;
        CoordinatorShell& shell;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notifications;
        // Holds the stored note and page lists of the management panel's request; none: no request.
        std::shared_ptr<pen::OfflineDataHelper> offlineData = nullptr;
    };

    static std::shared_ptr<CoordinatorDriver> make(std::string account, Services services);
    ~CoordinatorDriver();
    CoordinatorDriver(const CoordinatorDriver&) = delete;
    CoordinatorDriver& operator=(const CoordinatorDriver&) = delete;

    // The central's receiver for as long as anyone holds it. It holds this driver weakly, so a
    // sheet that borrowed the role can hand it back, and reports for a gone view are dropped.
    const std::shared_ptr<pen::ble::ZorPenConenctDelegate>& centralDelegate() const { return centralDelegate_; }

    // The main view is shown, or the machine woke: the central reports here and scans without end.
    void takeCentral();
    // The hub's authorisation closure comes to the main view. It holds this driver weakly, takes the
    // hub's retry count on the pen's parsing queue and hands the result to the main thread.
    void installAuthorisationHandler();

    // The central's reports, on the main thread.
    void discovered(const pen::ble::PeripheralInfo& peripheral, const pen::ble::PenAdvertisementStruct& advertisement);
    void didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport);
    void didFailToConnect(const pen::ble::PeripheralInfo& peripheral);
    void didDisconnect(const std::optional<pen::ble::PeripheralInfo>& peripheral);
    void authorisationResult(const AuthorisationCallback& callback);
    // A password sheet ended, with the MAC it asked for.
    void passwordSheetEnded(CoordinatorShell::SheetEnd end, pen::PenConnectingType type,
                            const pen::ZorPenHelper::Controller& controller, const std::optional<std::string>& sheetMac);

    // The views' commands; an empty MAC counts as none.
    void registNewPen(const std::string& mac);
    void tryConnectPen(const std::string& mac);
    void disconnectPenAndPreventAutoConnect(const std::string& mac);
    void deregisterPen(const std::string& mac);
    void authorised();
    void silenceNextDisconnection(const std::string& mac);
    // The management panel's register sheet was closed while this pen was being connected: its
    // connection ends, and nothing else changes.
    void letGoOfPen(const std::string& mac);
    // The management panel's stored-note request for the connected pens, in database order: each
    // call adds their MACs to the helper's list; the first in a run of the program asks the list's
    // first pen for its note list and gives the hub's note and page-list callbacks to the helper.
    void requestStoredNoteLists(const std::vector<std::string>& connectedMacs);
    // The main view goes: no timer is left and the central reports nowhere.
    void stop();

    const ConnectionCoordinator& coordinator() const { return coordinator_; }

private:
    CoordinatorDriver(std::string account, Services services);
    void run(const Effects& effects);
    void run(const Effect& effect);
    AuthorisationState authorisationState(const AuthorisationCallback& callback);
    PenSettingsByMac pensDict() const;
    void presentPasswordSheet(const effect::PresentPasswordSheet& sheet);
    void startAttemptTimer(platform::Duration delay);
    void cancelAttemptTimer();
    void scheduleSweep();
    void cancelSweep();

    Services services_;
    ConnectionCoordinator coordinator_;
    std::shared_ptr<pen::ble::ZorPenConenctDelegate> centralDelegate_;
    std::optional<platform::Scheduler::TimerId> attemptTimer_;
    std::optional<platform::Scheduler::TimerId> sweepTimer_;
};

} // namespace quorvel::app
