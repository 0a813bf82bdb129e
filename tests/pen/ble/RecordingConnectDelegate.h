/*
 * Provides a connect delegate for tests that appends each callback from the central to a public
 * vector, guarded by one mutex, so a test thread can read while another thread reports. A test
 * must lock mutex before reading any field. didFailToConnect is the one callback it drops.
 */
#pragma once

#include "pen/ble/ZorPenConenctDelegate.h"

#include <mutex>
#include <vector>

namespace quorvel::pen::ble::fake {

// Keeps every report of the central, in order.
class RecordingConnectDelegate final : public ZorPenConenctDelegate {
public:
    struct Discovery {
        PeripheralInfo peripheral;
        PenAdvertisementStruct advertisement;
        int rssi = 0;
    };
    struct Disconnection {
        // Unset when the central reports a disconnection that concerns no peripheral, as the
        // no-adapter power-off in the Qt test does.
        std::optional<PeripheralInfo> peripheral;
        BluetoothError error;
    };

    void discoveredPen(const PeripheralInfo& peripheral, const PenAdvertisementStruct& advertisement, int rssi) override
    {
        std::lock_guard lock(mutex);
        discoveries.push_back({peripheral, advertisement, rssi});
    }
    void scanStopped() override
    {
        std::lock_guard lock(mutex);
        ++scansStopped;
    }
    void didConnect(const std::shared_ptr<PeripheralHelper>& transport) override
    {
        std::lock_guard lock(mutex);
        connections.push_back(transport);
    }
    void didFailToConnect(const PeripheralInfo&) override {}
    void didDisconnect(CentralPort&, const std::optional<PeripheralInfo>& peripheral, const BluetoothError& error) override
    {
        std::lock_guard lock(mutex);
        disconnections.push_back({peripheral, error});
    }
    void bluetoothStateChanged(CentralState state) override
    {
        std::lock_guard lock(mutex);
        states.push_back(state);
        // Pushed in the same locked call as the state, so states[i] and
        // disconnectionsBeforeState[i] always describe the same report.
        disconnectionsBeforeState.push_back(disconnections.size());
    }

    // Guards every field below. It is public so that tests can hold it while reading.
    std::mutex mutex;
    std::vector<Discovery> discoveries;
    // Only a count is kept, since scanStopped carries no data.
    int scansStopped = 0;
    std::vector<std::shared_ptr<PeripheralHelper>> connections;
    std::vector<Disconnection> disconnections;
    std::vector<CentralState> states;
    // How many disconnections had been reported when each state came.
    std::vector<std::size_t> disconnectionsBeforeState;
};

} // namespace quorvel::pen::ble::fake
