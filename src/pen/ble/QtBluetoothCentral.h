#pragma once

#include "pen/ble/CentralPort.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace quorvel::pen::ble {

class QtBluetoothThread;
class QtCentralRadio;

// The central on Qt Bluetooth (BlueZ). Its Qt objects live on its own Bluetooth thread, where the
// observer is called. Without an adapter, or with one switched off, it reports itself powered off
// and every scan or connection request comes to nothing.
class QtBluetoothCentral final : public CentralPort, public std::enable_shared_from_this<QtBluetoothCentral> {
public:
    QtBluetoothCentral();
    ~QtBluetoothCentral() override;

    // Brings up the radio objects and reports the adapter's state; call once the observer is set.
    void start();
    // Releases every radio object on the Bluetooth thread and ends it; idempotent. Must not be
    // called from the Bluetooth thread; the destructor calls it.
    void shutdown();

    void setObserver(std::weak_ptr<Observer> observer) override;
    CentralState state() const override { return state_->load(); }
    void scanForPeripherals(std::vector<BluetoothUuid> services, bool allowDuplicates) override;
    void stopScan() override;
    void connect(const std::string& peripheral) override;
    void cancelPeripheralConnection(const std::string& peripheral) override;

    // What the radio reports through; shared with the Bluetooth thread.
    struct Shared {
        std::mutex mutex;
        std::weak_ptr<Observer> observer;
        std::shared_ptr<Observer> lockObserver()
        {
            std::lock_guard lock(mutex);
            return observer.lock();
        }
    };

private:
    template <typename Work>
    void onRadio(Work work);

    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    const std::shared_ptr<std::atomic<CentralState>> state_ =
        std::make_shared<std::atomic<CentralState>>(CentralState::unknown);
    std::shared_ptr<QtBluetoothThread> thread_;
    // Made, used and destroyed on the Bluetooth thread only.
    std::unique_ptr<QtCentralRadio> radio_;
};

} // namespace quorvel::pen::ble
