/*
 * Carries out, on the main thread, the effects the connection coordinator returns. Each command or
 * central report goes to the coordinator, and the resulting list is run effect by effect against
 * the central, the hub, the records, the defaults, notifications and the shell. Deferred batches
 * go to the main queue, and the attempt and sweep timers are one-shot scheduler jobs; all of them
 * capture the driver weakly, so work that outlives it is dropped. The driver must be built through
 * make, because weak_from_this needs shared ownership. Letting go of a pen and requesting stored
 * notes talk to the hub directly, without the coordinator.
 */
#include "app/connection/CoordinatorDriver.h"

#include "app/connection/CentralDelegateAdapter.h"
#include "pen/ble/CentralHelper.h"
#include "pen/ble/PeripheralHelper.h"
#include "pen/hub/OfflineDataHelper.h"
#include "pen/hub/PenProfileHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Overloaded.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <utility>

namespace quorvel::app {
// The adapter can only be built once the shared pointer exists, since it is handed the driver
// itself; it holds the driver weakly, so no cycle forms with centralDelegate_.
std::shared_ptr<CoordinatorDriver> CoordinatorDriver::make(std::string account, Services services)
{
    std::shared_ptr<CoordinatorDriver> driver(new CoordinatorDriver(std::move(account), services));
    driver->centralDelegate_ = std::make_shared<CentralDelegateAdapter>(driver);
    return driver;
}

CoordinatorDriver::CoordinatorDriver(std::string account, Services services)
    : services_(services)
    , coordinator_(std::move(account), services.records, services.defaults)
{
}

// Both pending timers are cancelled, so the scheduler keeps no job for a driver that is gone.
CoordinatorDriver::~CoordinatorDriver()
{
    cancelAttemptTimer();
    cancelSweep();
}

// Runs these two effects directly, without consulting the coordinator.
void CoordinatorDriver::takeCentral()
{
    run(Effects{effect::BecomeCentralDelegate{}, effect::StartScan{}});
}

void CoordinatorDriver::discovered(const pen::ble::PeripheralInfo& peripheral,
                                  const pen::ble::PenAdvertisementStruct& advertisement)
{
    run(coordinator_.discovered(peripheral, advertisement));
}

void CoordinatorDriver::didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport)
{
    run(coordinator_.didConnect(transport));
}

void CoordinatorDriver::didFailToConnect(const pen::ble::PeripheralInfo& peripheral)
{
    run(coordinator_.didFailToConnect(peripheral));
}

void CoordinatorDriver::didDisconnect(const std::optional<pen::ble::PeripheralInfo>& peripheral)
{
    run(coordinator_.didDisconnect(peripheral));
}

void CoordinatorDriver::registNewPen(const std::string& mac)
{
    // An empty MAC is dropped here and never reaches the coordinator; the central's current state
    // goes along with the command.
    if (!mac.empty())
        run(coordinator_.registNewPen(mac, services_.central.state()));
}

void CoordinatorDriver::tryConnectPen(const std::string& mac)
{
    if (!mac.empty())
        run(coordinator_.tryConnectPen(mac, services_.central.state()));
}

void CoordinatorDriver::disconnectPenAndPreventAutoConnect(const std::string& mac)
{
    // The block's deadline is counted from the clock's time at this call.
    if (!mac.empty())
        run(coordinator_.disconnectPenAndPreventAutoConnect(mac, services_.clock.now()));
}

void CoordinatorDriver::deregisterPen(const std::string& mac)
{
    if (!mac.empty())
        run(coordinator_.deregisterPen(mac));
}

void CoordinatorDriver::letGoOfPen(const std::string& mac)
{
    // Bypasses the coordinator: no effect, record or timer changes. Without a hub link or
    // transport, nothing happens.
    if (const auto link = services_.hub.penForMacAddress(mac); link && link->transport)
        link->transport->disconnect();
}

// Every MAC is appended to the helper's shared list, but only the first MAC seen while the
// helper's flag is set starts a request. That request goes to the list's front, which may be an
// entry added earlier. Example: flag set, MACs [A, B] on an empty list: A is appended and starts
// the request to A, then B is appended and skipped.
void CoordinatorDriver::requestStoredNoteLists(const std::vector<std::string>& connectedMacs)
{
    const std::shared_ptr<pen::OfflineDataHelper> offline = services_.offlineData;
    if (!offline)
        return;
    auto& hub = services_.hub;
    for (const std::string& mac : connectedMacs) {
        const auto [firstMac, startRequest] = offline->withState([&mac](pen::OfflineDataHelper::State& state) {
            state.connectedPenMacAddressList.push_back(mac);
            // Nothing sets the flag back: the request goes out once in a run of the program.
            const bool start = std::exchange(state.isOfflinePagesAdded, false);
            return std::pair(state.connectedPenMacAddressList.front(), start);
        });
        if (!startRequest)
            continue;
        if (const auto link = hub.penForMacAddress(firstMac); link && link->parser)
            link->parser->requestOfflineNoteList();
        // The closure holds the helper weakly, so the hub's delegate does not keep it alive and
        // drops reports once it is gone.
        hub.offlinenoteDelegate.set([weak = std::weak_ptr(offline)](const pen::OfflineNoteList& list, const std::string& mac) {
            if (const auto helper = weak.lock())
                helper->requestOfflinePageListsOfPens(list, mac);
        });
        hub.offlinepageDelegate.set(offline->appendOfflineListEntry());
    }
}

void CoordinatorDriver::authorised()
{
    run(coordinator_.authorised());
}

void CoordinatorDriver::silenceNextDisconnection(const std::string& mac)
{
    coordinator_.silenceNextDisconnection(mac);
}

void CoordinatorDriver::stop()
{
    run(coordinator_.stop());
}

// Effects run one after another in list order; one whose handler runs further effects finishes
// them before the next begins.
void CoordinatorDriver::run(const Effects& effects)
{
    for (const Effect& effect : effects)
        run(effect);
}

void CoordinatorDriver::run(const Effect& effect)
{
    // The description is built only when tracing is on.
    if (platform::traceEnabled())
        platform::trace("=====> coordinator:", describe(effect));
    auto& central = services_.central;
    auto& hub = services_.hub;
    const std::string& account = coordinator_.account();
    std::visit(
        platform::Overloaded{
            [&](const effect::InstallAuthorisationHandler&) { installAuthorisationHandler(); },
            [&](const effect::BecomeCentralDelegate&) { central.setDelegate(centralDelegate_); },
            [&](const effect::ResignCentralDelegate&) { central.setDelegate(nullptr); },
            [&](const effect::Connect& e) { central.centralManager().connect(e.peripheral); },
            [&](const effect::StartScan&) { central.startScanWithoutTimer(); },
            [&](const effect::StopScan&) { central.stopScan(); },
            [&](const effect::DisconnectPeripheral& e) { central.disconnectPeripheral(e.peripheral); },
            [&](const effect::RegisterWithHub& e) { hub.registerPen(e.transport->macAddress(), e.transport->penLink()); },
            [&](const effect::CleanupPen& e) {
                // A pen with no hub link or no transport is skipped.
                if (const auto link = hub.penForMacAddress(e.mac); link && link->transport)
                    link->transport->disconnect();
            },
            [&](const effect::EndHubAuthorisation& e) { hub.penDisconnected(e.mac); },
            [&](const effect::Post& e) { services_.notifications.post(e.name, e.userInfo); },
            [&](const effect::Alert& e) { services_.shell.showAlert(e.key); },
            [&](const effect::PlaySound& e) { services_.shell.playSound(e.sound); },
            [&](const effect::EndSheets&) { services_.shell.endSheets(); },
            [&](const effect::SetPenDisconnected& e) { services_.records.setPenDisconnected(e.mac, account); },
            [&](const effect::DeletePen& e) { services_.records.deletePen(e.mac, account); },
            [&](const effect::RemovePassword& e) { services_.shell.removePassword(account, e.mac); },
            [&](const effect::SetFlag& e) {
                // Each flag is written through to storage at once.
                services_.defaults.set(e.key, e.value);
                services_.defaults.synchronize();
            },
            [&](const effect::ShowManagementPanel&) { services_.shell.showManagementPanel(); },
            [&](const effect::StartAttemptTimer& e) { startAttemptTimer(e.delay); },
            [&](const effect::CancelAttemptTimer&) { cancelAttemptTimer(); },
            [&](const effect::StartSweepTimer&) { scheduleSweep(); },
            [&](const effect::StopSweepTimer&) { cancelSweep(); },
            [&](const effect::HandleDisconnectedPen& e) {
                // The windows are read at the moment this effect runs. The coordinator's resulting
                // effects run before the next effect of the current list.
                run(coordinator_.handleDisconnectedPen(e.mac, services_.shell.windows()));
            },
            [&](const effect::Notify& e) {
                services_.shell.showUserNotification(e.title, e.subtitle, e.body, e.localizeBody);
            },
            [&](const effect::SheetAlert& e) { services_.shell.showSheetAlert(e.key, e.value); },
            [&](const effect::AddPen& e) { services_.records.addMyPen(account, e.mac, e.subName, e.uuid); },
            [&](const effect::SetPenConnected& e) { services_.records.setPenConnected(e.mac, account); },
            [&](const effect::ChangeUUIDString& e) { services_.records.changeUUIDString(e.mac, e.uuid); },
            [&](const effect::Authorised&) { authorised(); },
            [&](const effect::RequestProfile& e) {
                if (const auto link = hub.penForMacAddress(e.mac))
                    hub.profiles().requestPenProfileInformation(*link);
            },
            [&](const effect::SendPassword& e) {
                // Without a parser, only a trace line is written, and it never contains the
                // password.
                if (const auto parser = hub.parserOf(e.type, e.mac, e.controller))
                    parser->requestComparePasswordSDK2(e.password);
                else
                    platform::trace("requestComparePasswordSDK2: no parser for the pen... return");
            },
            [&](const effect::SetPenHover& e) {
                // Always looked up as a dongle pen, by its controller and with no MAC.
                if (const auto parser = hub.parserOf(pen::PenConnectingType::HID, {}, e.controller))
                    parser->requestSetPenHover(pen::OnOff::On);
            },
            [&](const effect::DisconnectDonglePen& e) {
                if (e.controller)
                    e.controller->disconnect();
            },
            [&](const effect::PresentPasswordSheet& e) { presentPasswordSheet(e); },
            [&](const effect::SilenceNextDisconnection& e) { silenceNextDisconnection(e.mac); },
            [&](const effect::Later& e) {
                // The batch is copied into the closure and runs on a later main-queue turn only if
                // the driver still exists. A Later inside it is posted again, one turn further on.
                platform::postToMain([weak = weak_from_this(), effects = e.effects] {
                    if (const auto driver = weak.lock())
                        driver->run(effects);
                });
            },
        },
        effect);
}

// Only one attempt timer is pending at a time. The fired job clears attemptTimer_ before running
// the timeout's effects, so a CancelAttemptTimer among them does not cancel an id that has already
// fired, and a StartAttemptTimer can store a fresh one.
void CoordinatorDriver::startAttemptTimer(platform::Duration delay)
{
    cancelAttemptTimer();
    attemptTimer_ = services_.scheduler.schedule(delay, [weak = weak_from_this()] {
        if (const auto driver = weak.lock()) {
            driver->attemptTimer_.reset();
            driver->run(driver->coordinator_.attemptTimedOut(driver->services_.central.state()));
        }
    });
}

void CoordinatorDriver::cancelAttemptTimer()
{
    // With no pending timer, this only clears the id.
    if (attemptTimer_)
        services_.scheduler.cancel(*attemptTimer_);
    attemptTimer_.reset();
}

// Each job is one-shot. sweepTimer_ is cleared before the sweep runs, so a StopSweepTimer among
// its effects cancels nothing that has already fired. When the last block expires, the sweep stops
// the timer, hasSweepTimer() turns false and no new job follows.
void CoordinatorDriver::scheduleSweep()
{
    cancelSweep();
    sweepTimer_ = services_.scheduler.schedule(ConnectionCoordinator::kSweepInterval, [weak = weak_from_this()] {
        const auto driver = weak.lock();
        if (!driver)
            return;
        driver->sweepTimer_.reset();
        driver->run(driver->coordinator_.sweepPreventAutoConnectList(driver->services_.clock.now()));
        // A repeating timer: the next sweep while the block list is not empty.
        if (driver->coordinator_.hasSweepTimer() && !driver->sweepTimer_)
            driver->scheduleSweep();
    });
}

void CoordinatorDriver::cancelSweep()
{
    if (sweepTimer_)
        services_.scheduler.cancel(*sweepTimer_);
    sweepTimer_.reset();
}

} // namespace quorvel::app
