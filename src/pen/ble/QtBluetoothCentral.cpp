/*
 * Gives the rest of the program a central whose Qt work all runs on one Bluetooth thread. Each
 * request is posted there and runs against the radio that start() creates on that thread. Set the
 * observer first, then call start(). Requests that run before the radio exists, or after
 * shutdown() has released it, are dropped. The observer slot and the adapter state are shared
 * objects, so the radio can report through them from its thread.
 */
#include "pen/ble/QtBluetoothCentral.h"

#include "pen/ble/QtBluetoothThread.h"
#include "pen/ble/QtCentralRadio.h"

namespace quorvel::pen::ble {

QtBluetoothCentral::QtBluetoothCentral()
    : thread_(std::make_shared<QtBluetoothThread>(QStringLiteral("centralMangae.ShowPowerAlert")))
{
}

QtBluetoothCentral::~QtBluetoothCentral()
{
    shutdown();
}

void QtBluetoothCentral::start()
{
    // The radio is built on the thread because Qt objects belong to the thread that makes them; a
    // second start() finds the radio already there and does nothing.
    thread_->post([this] {
        if (!radio_)
            radio_ = std::make_unique<QtCentralRadio>(shared_, state_, thread_);
    });
}

void QtBluetoothCentral::shutdown()
{
    // The reset is queued behind every request already posted, so they all run before the radio
    // goes; later calls return at once.
    thread_->stop([this] { radio_.reset(); });
}

void QtBluetoothCentral::setObserver(std::weak_ptr<Observer> observer)
{
    std::lock_guard lock(shared_->mutex);
    shared_->observer = std::move(observer);
}

template <typename Work>
void QtBluetoothCentral::onRadio(Work work)
{
    // Closures run before shutdown() returns, so `this` outlives them.
    thread_->post([this, work = std::move(work)]() mutable {
        // Null before start() has run or after shutdown(); the work is dropped then.
        if (radio_)
            work(*radio_);
    });
}

void QtBluetoothCentral::scanForPeripherals(std::vector<BluetoothUuid> services, bool allowDuplicates)
{
    onRadio([services = std::move(services), allowDuplicates](QtCentralRadio& radio) mutable {
        radio.scan(std::move(services), allowDuplicates);
    });
}

void QtBluetoothCentral::stopScan()
{
    onRadio([](QtCentralRadio& radio) { radio.stopScan(); });
}

void QtBluetoothCentral::connect(const std::string& peripheral)
{
    // The identifier is copied into the closure because the caller's string may be gone by the
    // time it runs.
    onRadio([peripheral](QtCentralRadio& radio) { radio.connect(peripheral); });
}

void QtBluetoothCentral::cancelPeripheralConnection(const std::string& peripheral)
{
    onRadio([peripheral](QtCentralRadio& radio) { radio.cancel(peripheral); });
}

} // namespace quorvel::pen::ble
