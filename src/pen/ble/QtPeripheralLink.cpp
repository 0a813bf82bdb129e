/*
 * Drives one BLE connection on the Bluetooth thread: a QLowEnergyController for the link and one
 * QLowEnergyService per service, made on first use, whose signals become calls on the observer
 * held in the shared QtPeripheralState. Connection outcomes go to the owner through Events;
 * discovery, notification and write results go to the observer. Notify switches and writes look up
 * service objects that only discoverCharacteristics creates, so characteristics must be discovered
 * first. Pending writes and notify switches wait in per-service queues, oldest first, so that Qt's
 * answers, which name no request, can be matched to them.
 */
#include "pen/ble/QtPeripheralLink.h"

#include "pen/ble/QtConversions.h"
#include "platform/Trace.h"

#include <QMetaEnum>

#include <algorithm>

namespace quorvel::pen::ble {
namespace {
template <typename Enum>
std::string errorName(Enum error)
{
    // valueToKey gives null for a value missing from the enum's meta data; the fallback keeps the
    // result a usable string.
    const char* key = QMetaEnum::fromType<Enum>().valueToKey(int(error));
    return key ? key : "UnknownError";
}

bool wanted(const std::vector<BluetoothUuid>& filter, const BluetoothUuid& uuid)
{
    // An empty filter accepts every UUID.
    return filter.empty() || std::find(filter.begin(), filter.end(), uuid) != filter.end();
}

ServiceInfo* findService(std::optional<std::vector<ServiceInfo>>& services, const BluetoothUuid& uuid)
{
    if (!services)
        return nullptr;
    auto found = std::find_if(services->begin(), services->end(), [&](const ServiceInfo& s) { return s.uuid == uuid; });
    return found == services->end() ? nullptr : &*found;
}
} // namespace

QtPeripheralLink::QtPeripheralLink(const QBluetoothDeviceInfo& device, Events events)
    : events_(std::move(events))
    , controller_(QLowEnergyController::createCentral(device))
{
    // Filled before any signal is wired, so traces and the disconnect report already carry the
    // address and the advertised name.
    state_->identifier = identifierOf(device.address());
    state_->name = advertisedName(device);

    QLowEnergyController& controller = *controller_;
    connect(&controller, &QLowEnergyController::connected, this, [this] {
        // Marks that the link did come up, so the stateChanged handler leaves the ending to the
        // disconnected signal.
        wasConnected_ = true;
        {
            std::lock_guard lock(state_->mutex);
            state_->state = PeripheralState::connected;
            state_->mtu = controller_->mtu();
            // A name the remote device reports over the link replaces the advertised one; an empty
            // one keeps the advertised name.
            if (const QString remote = controller_->remoteName(); !remote.isEmpty())
                state_->name = remote.toStdString();
        }
        // shared_from_this requires the link to be owned by a shared_ptr by the time this signal
        // fires.
        events_.connected(shared_from_this());
    });
    connect(&controller, &QLowEnergyController::disconnected, this, [this] {
        setState(PeripheralState::disconnected);
        const PeripheralInfo info{state_->identifier, state_->name, PeripheralState::disconnected};
        // lastError_ is the last controller error seen on this link, or none if there was none; it
        // is never cleared.
        events_.disconnected(info, lastError_);
        // Called last: the owner may let go of the link in answer, so nothing here touches the
        // link after it.
        events_.ended(this);
    });
    connect(&controller, &QLowEnergyController::stateChanged, this, [this](QLowEnergyController::ControllerState now) {
        // A connection that never came up is not reported: the caller's own time-out covers it.
        if (now == QLowEnergyController::UnconnectedState && !wasConnected_) {
            platform::trace("Bluetooth connection to", state_->identifier, "did not come up");
            setState(PeripheralState::disconnected);
            events_.ended(this);
        }
    });
    connect(&controller, &QLowEnergyController::errorOccurred, this, &QtPeripheralLink::onControllerError);
    connect(&controller, &QLowEnergyController::discoveryFinished, this, &QtPeripheralLink::onDiscoveryFinished);
    connect(&controller, &QLowEnergyController::mtuChanged, this, [this](int mtu) {
        std::lock_guard lock(state_->mutex);
        state_->mtu = mtu;
    });
}

QtPeripheralLink::~QtPeripheralLink()
{
    // No signal of a dying object may reach this half-destroyed one.
    for (auto& [uuid, entry] : services_)
        if (entry.service)
            QObject::disconnect(entry.service.get(), nullptr, this, nullptr);
    QObject::disconnect(controller_.get(), nullptr, this, nullptr);
    services_.clear();
    controller_.reset();
}

bool QtPeripheralLink::isActive() const
{
    // Closing counts as inactive, so a link already on its way down is not taken as live.
    return controller_->state() != QLowEnergyController::UnconnectedState
        && controller_->state() != QLowEnergyController::ClosingState;
}

void QtPeripheralLink::setState(PeripheralState state)
{
    std::lock_guard lock(state_->mutex);
    state_->state = state;
}

void QtPeripheralLink::connectToDevice()
{
    setState(PeripheralState::connecting);
    controller_->connectToDevice();
}

void QtPeripheralLink::disconnectFromDevice()
{
    // A link that never connected keeps its connecting state until Qt reaches UnconnectedState,
    // where the stateChanged handler sets disconnected.
    if (wasConnected_)
        setState(PeripheralState::disconnecting);
    controller_->disconnectFromDevice();
}

void QtPeripheralLink::onControllerError(QLowEnergyController::Error error)
{
    lastError_ = errorName(error);
    platform::trace("Bluetooth error on", state_->identifier, *lastError_);
    // Only a discovery still pending is failed, with no services and the error; clearing the flag
    // keeps a later discoveryFinished from reporting a second time.
    if (servicesWanted_ && controller_->state() != QLowEnergyController::DiscoveredState) {
        servicesWanted_ = false;
        if (auto observer = state_->lockObserver())
            observer->didDiscoverServices(std::nullopt, lastError_);
    }
}

void QtPeripheralLink::discoverServices(const std::vector<BluetoothUuid>& filter)
{
    serviceFilter_ = filter;
    servicesWanted_ = true;
    // Once discovered, the answer comes at once from Qt's list; while Qt is still discovering, the
    // kept request is answered when discoveryFinished arrives.
    if (controller_->state() == QLowEnergyController::DiscoveredState)
        onDiscoveryFinished();
    else if (controller_->state() == QLowEnergyController::ConnectedState)
        controller_->discoverServices();
}

void QtPeripheralLink::onDiscoveryFinished()
{
    // discoveryFinished also fires when nobody asked; with no pending request it is ignored.
    if (!servicesWanted_)
        return;
    servicesWanted_ = false;
    std::vector<BluetoothUuid> found;
    for (const QBluetoothUuid& service : controller_->services())
        if (wanted(serviceFilter_, fromQt(service)))
            found.push_back(fromQt(service));
    {
        std::lock_guard lock(state_->mutex);
        // Replaces any earlier list and with it any characteristics learned before; a filter that
        // matches nothing still leaves a known, empty list.
        state_->services.emplace();
        for (const BluetoothUuid& uuid : found)
            state_->services->push_back({uuid, {}});
    }
    if (auto observer = state_->lockObserver())
        observer->didDiscoverServices(found, std::nullopt);
}

QtPeripheralLink::Service* QtPeripheralLink::serviceObject(const BluetoothUuid& uuid)
{
    auto found = services_.find(uuid);
    if (found != services_.end())
        return &found->second;
    // Qt gives null for a UUID that is not among the controller's discovered services; the caller
    // reports that as service not found.
    std::unique_ptr<QLowEnergyService> service(controller_->createServiceObject(toQt(uuid)));
    if (!service)
        return nullptr;
    // Signals are wired once per service, since a later call finds the stored entry and returns
    // before this.
    connectServiceSignals(uuid, *service);
    Service& entry = services_[uuid];
    entry.service = std::move(service);
    return &entry;
}

void QtPeripheralLink::connectServiceSignals(const BluetoothUuid& uuid, QLowEnergyService& service)
{
    connect(&service, &QLowEnergyService::stateChanged, this, [this, uuid](QLowEnergyService::ServiceState now) {
        // Only the end of detail discovery matters here, and only when characteristics were asked
        // for.
        if (now != QLowEnergyService::RemoteServiceDiscovered)
            return;
        if (auto found = services_.find(uuid); found != services_.end() && found->second.detailsWanted)
            reportCharacteristics(uuid, found->second);
    });
    connect(&service, &QLowEnergyService::characteristicChanged, this,
            [this, uuid](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                if (auto observer = state_->lockObserver())
                    observer->didUpdateValue({uuid, fromQt(characteristic.uuid())},
                                             std::vector<std::uint8_t>(value.begin(), value.end()), std::nullopt);
            });
    connect(&service, &QLowEnergyService::characteristicWritten, this,
            [this, uuid](const QLowEnergyCharacteristic& characteristic, const QByteArray&) {
                // A success takes the oldest pending write, as Qt answers writes in the order they
                // were made.
                if (auto found = services_.find(uuid); found != services_.end() && !found->second.writes.empty())
                    found->second.writes.pop_front();
                if (auto observer = state_->lockObserver())
                    observer->didWriteValue({uuid, fromQt(characteristic.uuid())}, std::nullopt);
            });
    connect(&service, &QLowEnergyService::descriptorWritten, this,
            [this, uuid](const QLowEnergyDescriptor& descriptor, const QByteArray& value) {
                // Only the client characteristic configuration descriptor takes part in notify
                // switches.
                if (descriptor.type() != QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                    return;
                auto found = services_.find(uuid);
                if (found == services_.end() || found->second.notifySwitches.empty())
                    return;
                // The oldest pending switch is the one this write answers.
                const BluetoothUuid characteristic = found->second.notifySwitches.front().first;
                found->second.notifySwitches.pop_front();
                // The state reported is the value written: anything but the disable value counts
                // as notifying, indication included.
                notifySwitched(uuid, characteristic, value != QLowEnergyCharacteristic::CCCDDisable, std::nullopt);
            });
    connect(&service, &QLowEnergyService::errorOccurred, this,
            [this, uuid](QLowEnergyService::ServiceError error) { serviceError(uuid, error); });
}

void QtPeripheralLink::serviceError(const BluetoothUuid& uuid, QLowEnergyService::ServiceError error)
{
    auto found = services_.find(uuid);
    if (found == services_.end())
        return;
    Service& entry = found->second;
    const BluetoothError description = errorName(error);
    auto observer = state_->lockObserver();
    // Write errors take the oldest pending write and descriptor errors the oldest pending switch;
    // any other error fails a characteristic discovery still pending before its details arrived,
    // and the rest is only traced.
    if (error == QLowEnergyService::CharacteristicWriteError && !entry.writes.empty()) {
        const BluetoothUuid characteristic = entry.writes.front();
        entry.writes.pop_front();
        if (observer)
            observer->didWriteValue({uuid, characteristic}, description);
    } else if (error == QLowEnergyService::DescriptorWriteError && !entry.notifySwitches.empty()) {
        const auto [characteristic, enabling] = entry.notifySwitches.front();
        entry.notifySwitches.pop_front();
        // The switch did not happen: the characteristic stays as it was.
        notifySwitched(uuid, characteristic, !enabling, description);
    } else if (entry.detailsWanted && entry.service->state() != QLowEnergyService::RemoteServiceDiscovered) {
        entry.detailsWanted = false;
        if (observer)
            observer->didDiscoverCharacteristics(uuid, std::nullopt, description);
    } else {
        platform::trace("Bluetooth service error on", state_->identifier, *description);
    }
}

void QtPeripheralLink::discoverCharacteristics(const BluetoothUuid& uuid, const std::vector<BluetoothUuid>& filter)
{
    Service* entry = serviceObject(uuid);
    if (!entry) {
        if (auto observer = state_->lockObserver())
            observer->didDiscoverCharacteristics(uuid, std::nullopt, std::string("service not found"));
        return;
    }
    entry->filter = filter;
    entry->detailsWanted = true;
    // While Qt is still discovering details only the request is kept; the stateChanged handler
    // answers once the service is discovered. SkipValueDiscovery reads no characteristic values.
    if (entry->service->state() == QLowEnergyService::RemoteServiceDiscovered)
        reportCharacteristics(uuid, *entry);
    else if (entry->service->state() == QLowEnergyService::RemoteService)
        entry->service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
}

void QtPeripheralLink::reportCharacteristics(const BluetoothUuid& uuid, Service& entry)
{
    entry.detailsWanted = false;
    std::vector<BluetoothUuid> found;
    for (const QLowEnergyCharacteristic& characteristic : entry.service->characteristics())
        if (wanted(entry.filter, fromQt(characteristic.uuid())))
            found.push_back(fromQt(characteristic.uuid()));
    {
        std::lock_guard lock(state_->mutex);
        if (ServiceInfo* service = findService(state_->services, uuid)) {
            // Replaces any earlier characteristic list, with every notify flag back to false; a
            // service not in the stored list gets no entry, yet the observer is still told.
            service->characteristics.clear();
            for (const BluetoothUuid& characteristic : found)
                service->characteristics.push_back({characteristic, false});
        }
    }
    if (auto observer = state_->lockObserver())
        observer->didDiscoverCharacteristics(uuid, found, std::nullopt);
}

void QtPeripheralLink::notifySwitched(const BluetoothUuid& service, const BluetoothUuid& characteristic,
                                      bool notifying, const BluetoothError& error)
{
    {
        std::lock_guard lock(state_->mutex);
        // Only stored characteristics are updated; the observer is told even when none matched.
        if (ServiceInfo* entry = findService(state_->services, service))
            for (CharacteristicInfo& info : entry->characteristics)
                if (info.uuid == characteristic)
                    info.isNotifying = notifying;
    }
    if (auto observer = state_->lockObserver())
        observer->didUpdateNotificationState({service, characteristic}, notifying, error);
}

void QtPeripheralLink::setNotifyValue(bool enabled, const CharacteristicRef& ref)
{
    auto found = services_.find(ref.service);
    const QLowEnergyCharacteristic characteristic =
        found == services_.end() ? QLowEnergyCharacteristic() : found->second.service->characteristic(toQt(ref.characteristic));
    const QLowEnergyDescriptor configuration =
        characteristic.isValid() ? characteristic.clientCharacteristicConfiguration() : QLowEnergyDescriptor();
    if (!configuration.isValid()) {
        // Unknown service, unknown characteristic or no configuration descriptor: reported as not
        // notifying, with nothing queued.
        notifySwitched(ref.service, ref.characteristic, false, std::string("characteristic cannot notify"));
        return;
    }
    // A characteristic without the Notify property is written the indication value; one offering
    // notify gets notifications.
    const bool indicates = !(characteristic.properties() & QLowEnergyCharacteristic::Notify);
    // Queued before the write, so the descriptorWritten or error signal finds it.
    found->second.notifySwitches.emplace_back(ref.characteristic, enabled);
    found->second.service->writeDescriptor(configuration,
                                           !enabled    ? QLowEnergyCharacteristic::CCCDDisable
                                           : indicates ? QLowEnergyCharacteristic::CCCDEnableIndication
                                                       : QLowEnergyCharacteristic::CCCDEnableNotification);
}

void QtPeripheralLink::writeWithResponse(const std::vector<std::uint8_t>& bytes, const CharacteristicRef& ref)
{
    auto found = services_.find(ref.service);
    const QLowEnergyCharacteristic characteristic =
        found == services_.end() ? QLowEnergyCharacteristic() : found->second.service->characteristic(toQt(ref.characteristic));
    if (!characteristic.isValid()) {
        if (auto observer = state_->lockObserver())
            observer->didWriteValue(ref, std::string("characteristic not found"));
        return;
    }
    // Queued before the write, so the characteristicWritten or error signal finds it.
    found->second.writes.push_back(ref.characteristic);
    found->second.service->writeCharacteristic(
        characteristic, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
        QLowEnergyService::WriteWithResponse);
}

} // namespace quorvel::pen::ble
