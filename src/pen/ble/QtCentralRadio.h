#pragma once

#include "pen/ble/QtBluetoothCentral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel::pen::ble {

class BluezAdapterWatcher;
class QtBluetoothThread;
class QtPeripheralLink;

// The Bluetooth-thread side of the central: the adapter watch, the discovery agent and the
// connections. Made, used and destroyed on the Bluetooth thread only.
class QtCentralRadio {
public:
    QtCentralRadio(std::shared_ptr<QtBluetoothCentral::Shared> shared,
                   std::shared_ptr<std::atomic<CentralState>> state, std::weak_ptr<QtBluetoothThread> thread);
    ~QtCentralRadio();
    QtCentralRadio(const QtCentralRadio&) = delete;
    QtCentralRadio& operator=(const QtCentralRadio&) = delete;

    void scan(std::vector<BluetoothUuid> services, bool allowDuplicates);
    void stopScan();
    void connect(const std::string& peripheral);
    void cancel(const std::string& peripheral);

private:
    void useDefaultAdapter();
    void releaseAdapter();
    void adaptersChanged();
    CentralState adapterState() const;
    void reportState();
    void deviceSeen(const QBluetoothDeviceInfo& device, bool update);
    PeripheralInfo peripheralInfo(const QBluetoothDeviceInfo& device) const;
    void release(const std::string& peripheral, const QtPeripheralLink* link);

    const std::shared_ptr<QtBluetoothCentral::Shared> shared_;
    const std::shared_ptr<std::atomic<CentralState>> state_;
    const std::weak_ptr<QtBluetoothThread> thread_;
    std::vector<BluetoothUuid> scanServices_;
    bool scanning_ = false;
    bool allowDuplicates_ = false;
    std::set<std::string> reported_;
    std::map<std::string, QBluetoothDeviceInfo> seen_;
    std::map<std::string, std::shared_ptr<QtPeripheralLink>> links_;
    // Last, so they go first and their signals never reach the members above half-destroyed.
    std::unique_ptr<QBluetoothLocalDevice> localDevice_;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
    std::unique_ptr<BluezAdapterWatcher> adapters_;
};

} // namespace quorvel::pen::ble
