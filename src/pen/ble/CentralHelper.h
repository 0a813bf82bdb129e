#pragma once

#include "pen/ble/CentralPort.h"
#include "pen/ble/PenAdvertisementStruct.h"
#include "pen/ble/ZorPenConenctDelegate.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::pen::ble {

struct PenListEntry {
    PeripheralInfo peripheral;
    PenAdvertisementStruct penAdvertisementStruct;
    int rssi = 0;
};

// The program's one owner of the Bluetooth LE central: scans for pens, keeps what the current scan
// found, and reports discoveries, the end of a scan, connections and disconnections to its delegate.
// Which pen to connect is the delegate's decision; it asks centralManager() to connect it.
class CentralHelper final : public CentralPort::Observer, public std::enable_shared_from_this<CentralHelper> {
public:
    // Timers (the scan stop, the delayed cancel) run on the scheduler, which outlives this object.
    // `programVersion` is what the pens' transports put into their version requests; `clock` gives their
    // parsers the time, each parser's own system clock when none is given; their parsers post to
    // `notifications`, nowhere when none is given. Both outlive this object.
    static std::shared_ptr<CentralHelper> make(std::shared_ptr<CentralPort> central, platform::Scheduler& scheduler,
                                               std::string programVersion = {}, const platform::Clock* clock = nullptr,
                                               platform::NotificationCenter* notifications = nullptr);
    ~CentralHelper() override;

    void setDelegate(std::shared_ptr<ZorPenConenctDelegate> delegate);
    std::shared_ptr<ZorPenConenctDelegate> delegate() const;
    CentralPort& centralManager() { return *central_; }
    CentralState state() const { return central_->state(); }

    void startScan(double timeout);
    void stopScan();
    // A scan with no end; a stop timer of an earlier timed scan is dropped, so it cannot end this one.
    void startScanWithoutTimer();
    // Cancels the connection 500 seconds from now; the pen stays connected until then.
    void disconnectPeripheral(const std::string& peripheral);
    // Arms the one-shot stop timer unless one is pending: the earlier deadline stays in force.
    void startScanTimer(double timeout);
    void stopScanTimer();
    // Drops a pending stop timer and lets the scan go on.
    void cancelScanTimer();

    // One entry per pen seen since the last scan start, kept current by its later advertisements.
    std::vector<PenListEntry> penList() const;

    void centralDidUpdateState(CentralState state) override;
    void centralDidDiscover(const PeripheralInfo& peripheral, const AdvertisementData& advertisement,
                            int rssi) override;
    void centralDidConnect(const std::shared_ptr<PeripheralPort>& peripheral) override;
    void centralDidDisconnect(const PeripheralInfo& peripheral, const BluetoothError& error) override;

private:
    CentralHelper(std::shared_ptr<CentralPort> central, platform::Scheduler& scheduler, std::string programVersion,
                  const platform::Clock* clock, platform::NotificationCenter* notifications);
    void restartScan();

    const std::shared_ptr<CentralPort> central_;
    platform::Scheduler& scheduler_;
    const std::string programVersion_;
    const platform::Clock* const clock_;
    platform::NotificationCenter* const notifications_;
    mutable std::mutex mutex_;
    std::shared_ptr<ZorPenConenctDelegate> delegate_;
    std::optional<platform::Scheduler::TimerId> timer_;
    std::vector<PenListEntry> penList_;
    // A scan asked for and not stopped: an adapter that comes up later (plugged in, switched on) runs it.
    bool scanWanted_ = false;
    CentralState lastState_ = CentralState::unknown;
};

} // namespace quorvel::pen::ble
