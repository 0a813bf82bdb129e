/*
 * Runs entirely on the Bluetooth thread and drives the Qt objects for the default adapter. When
 * BlueZ reports a change in adapters, those objects are rebuilt and any requested scan restarts.
 * The adapter's power state goes into the shared atomic, and the observer hears of it only when it
 * changes. Every LE device seen is stored in seen_. A device is reported only while scanning, only
 * if it offers a requested service, and only the first time unless duplicates are allowed.
 * connect() keeps one link per identifier in links_ and turns that link's events into observer
 * calls. An ended link is erased by a later post, not from inside its own signal.
 */
#include "pen/ble/QtCentralRadio.h"

#include "pen/ble/BluezAdapterWatcher.h"
#include "pen/ble/QtBluetoothThread.h"
#include "pen/ble/QtConversions.h"
#include "pen/ble/QtPeripheral.h"
#include "pen/ble/QtPeripheralLink.h"
#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::pen::ble {

QtCentralRadio::QtCentralRadio(std::shared_ptr<QtBluetoothCentral::Shared> shared,
                               std::shared_ptr<std::atomic<CentralState>> state, std::weak_ptr<QtBluetoothThread> thread)
    : shared_(std::move(shared))
    , state_(std::move(state))
    , thread_(std::move(thread))
{
    // The adapter objects exist before the watcher can call adaptersChanged, which dereferences
    // them in releaseAdapter.
    useDefaultAdapter();
    adapters_ = std::make_unique<BluezAdapterWatcher>(QDBusConnection::systemBus(), [this] { adaptersChanged(); });
    // state_ starts as unknown, so this first report always differs and tells the observer, if one
    // is set, poweredOn or poweredOff.
    reportState();
}

QtCentralRadio::~QtCentralRadio()
{
    // The watcher goes first, so no adapter-change callback can run while the Qt objects are being
    // released.
    adapters_.reset();
    releaseAdapter();
}

void QtCentralRadio::useDefaultAdapter()
{
    localDevice_ = std::make_unique<QBluetoothLocalDevice>();
    agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    // With the object itself as the context, the connection ends when the object is destroyed.
    QObject::connect(localDevice_.get(), &QBluetoothLocalDevice::hostModeStateChanged, localDevice_.get(),
                     [this](QBluetoothLocalDevice::HostMode) { reportState(); });
    // Scan until told to stop: a timed scan is the caller's business.
    agent_->setLowEnergyDiscoveryTimeout(0);
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent_.get(),
                     [this](const QBluetoothDeviceInfo& device) { deviceSeen(device, false); });
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, agent_.get(),
                     [this](const QBluetoothDeviceInfo& device, QBluetoothDeviceInfo::Fields) { deviceSeen(device, true); });
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, agent_.get(),
                     [this](QBluetoothDeviceDiscoveryAgent::Error) {
                         platform::trace("Bluetooth scan error:", agent_->errorString().toStdString());
                     });
}

void QtCentralRadio::releaseAdapter()
{
    // Handlers are cut off before stop(), so nothing stop() emits reaches them.
    QObject::disconnect(agent_.get(), nullptr, nullptr, nullptr);
    QObject::disconnect(localDevice_.get(), nullptr, nullptr, nullptr);
    if (agent_->isActive())
        agent_->stop();
    agent_.reset();
    localDevice_.reset();
}

void QtCentralRadio::adaptersChanged()
{
    // Qt's objects follow the default adapter as it was when they were made: new ones for the
    // adapter that is the default now (or none). A scan asked for goes on there.
    releaseAdapter();
    useDefaultAdapter();
    // The scan restarts only if one is still requested and the new adapter is powered on; with no
    // adapter, scanning_ stays set until a later change.
    if (scanning_ && adapterState() == CentralState::poweredOn)
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    reportState();
}

CentralState QtCentralRadio::adapterState() const
{
    // No adapter counts as one switched off: the program goes on without Bluetooth.
    if (!localDevice_->isValid() || localDevice_->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        return CentralState::poweredOff;
    return CentralState::poweredOn;
}

void QtCentralRadio::reportState()
{
    const CentralState now = adapterState();
    // exchange returns the old state, so two powered-on reports in a row notify only once.
    const CentralState before = state_->exchange(now);
    if (before == now)
        return;
    if (auto observer = shared_->lockObserver())
        observer->centralDidUpdateState(now);
}

void QtCentralRadio::scan(std::vector<BluetoothUuid> services, bool allowDuplicates)
{
    scanServices_ = std::move(services);
    allowDuplicates_ = allowDuplicates;
    // A new scan forgets earlier reports, so a device reported before is reported again on its
    // next sighting.
    reported_.clear();
    scanning_ = true;
    // An agent that is already running keeps going; the new filter takes effect at once, because
    // deviceSeen reads these members.
    if (!agent_->isActive())
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtCentralRadio::stopScan()
{
    scanning_ = false;
    if (agent_->isActive())
        agent_->stop();
}

PeripheralInfo QtCentralRadio::peripheralInfo(const QBluetoothDeviceInfo& device) const
{
    // The state comes from this identifier's link if it has one, otherwise disconnected. The
    // link's state is read under its mutex because QtPeripheral objects share it.
    PeripheralInfo info{identifierOf(device.address()), advertisedName(device), PeripheralState::disconnected};
    if (auto link = links_.find(info.identifier); link != links_.end()) {
        std::lock_guard lock(link->second->state()->mutex);
        info.state = link->second->state()->state;
    }
    return info;
}

void QtCentralRadio::deviceSeen(const QBluetoothDeviceInfo& device, bool update)
{
    // Classic-only devices are skipped entirely and are not even stored in seen_.
    if (!(device.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const std::string identifier = identifierOf(device.address());
    // Stored even when not scanning, so connect() uses the latest device info.
    seen_[identifier] = device;
    // With duplicates off, a deviceUpdated for an identifier already reported stops here; a fresh
    // deviceDiscovered still goes through.
    if (!scanning_ || (update && !allowDuplicates_ && reported_.count(identifier)))
        return;
    AdvertisementData advertisement = advertisementDataFrom(device);
    // Qt scans for everything; only devices offering a service asked for are reported.
    if (!scanServices_.empty()) {
        const auto& offered = advertisement.serviceUuids;
        // An advertisement with no service list offers nothing. With a filter of {A}, an
        // advertisement of {B, A} is reported, but one without a list is dropped.
        const bool offers = offered && std::any_of(offered->begin(), offered->end(), [&](const BluetoothUuid& uuid) {
            return std::find(scanServices_.begin(), scanServices_.end(), uuid) != scanServices_.end();
        });
        if (!offers)
            return;
    }
    reported_.insert(identifier);
    if (auto observer = shared_->lockObserver())
        observer->centralDidDiscover(peripheralInfo(device), advertisement, device.rssi());
}

void QtCentralRadio::connect(const std::string& peripheral)
{
    // A link that is still active makes this a no-op; an inactive one is replaced below.
    if (auto link = links_.find(peripheral); link != links_.end() && link->second->isActive())
        return;
    QBluetoothDeviceInfo device;
    if (auto known = seen_.find(peripheral); known != seen_.end()) {
        device = known->second;
    } else {
        // An identifier that has not been seen is read as address text, with no name, and marked
        // as LE only.
        device = QBluetoothDeviceInfo(QBluetoothAddress(QString::fromStdString(peripheral)), QString(), 0);
        device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    QtPeripheralLink::Events events;
    events.connected = [this](const std::shared_ptr<QtPeripheralLink>& link) {
        if (auto observer = shared_->lockObserver())
            observer->centralDidConnect(std::make_shared<QtPeripheral>(link->state(), link, thread_));
    };
    events.disconnected = [this](const PeripheralInfo& info, const BluetoothError& error) {
        if (auto observer = shared_->lockObserver())
            observer->centralDidDisconnect(info, error);
    };
    // Released later, never inside the link's own signal.
    events.ended = [this, peripheral](const QtPeripheralLink* link) {
        // Once the thread is gone, nothing is posted and the link stays in links_.
        if (auto thread = thread_.lock())
            thread->post([this, peripheral, link] { release(peripheral, link); });
    };
    auto link = std::make_shared<QtPeripheralLink>(device, std::move(events));
    links_[peripheral] = link;
    link->connectToDevice();
}

void QtCentralRadio::release(const std::string& peripheral, const QtPeripheralLink* link)
{
    // The pointer check keeps a late release from erasing a newer link. If a pen reconnects before
    // the posted release runs, the stored link differs and stays.
    if (auto found = links_.find(peripheral); found != links_.end() && found->second.get() == link)
        links_.erase(found);
}

void QtCentralRadio::cancel(const std::string& peripheral)
{
    // An identifier with no link is ignored.
    if (auto link = links_.find(peripheral); link != links_.end())
        link->second->disconnectFromDevice();
}

} // namespace quorvel::pen::ble
