/*
 * Keeps the hub's pen tables under one mutex: Bluetooth links by MAC address, HID links by id, the
 * last registered link and the authorised transports. Registering a pen makes the hub its parser's
 * pen delegate. Dots reach the closures only from authorised transports, matched by transport
 * identity. Re-registering or disconnecting a pen drops its authorisation.
 */
#include "pen/hub/ZorPenHelper.h"

#include "pen/hub/PenProfileHelper.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace quorvel::pen {
namespace {

// True when both pointers share one control block, whether shared or weak and even after expiry;
// so a weak entry compares with a live controller without locking it.
template <typename A, typename B>
bool sameOwner(const A& a, const B& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

std::shared_ptr<const platform::UserDefaults> orEmpty(std::shared_ptr<const platform::UserDefaults> defaults)
{
    return defaults ? std::move(defaults) : std::make_shared<platform::InMemoryUserDefaults>();
}

} // namespace

// Without a profile helper one is made here with no store of names, sharing this hub's defaults
// and notification centre.
ZorPenHelper::ZorPenHelper(std::shared_ptr<PenHubShell> shell, std::shared_ptr<PenProfileHelper> profiles,
                           std::shared_ptr<const platform::UserDefaults> defaults,
                           platform::NotificationCenter* notifications)
    : defaults_(orEmpty(std::move(defaults)))
    , notifications_(notifications)
    , profiles_(profiles ? std::move(profiles) : std::make_shared<PenProfileHelper>(nullptr, defaults_, notifications))
    , shell_(std::move(shell))
{
}

void ZorPenHelper::setShell(std::shared_ptr<PenHubShell> shell)
{
    std::lock_guard lock(mutex_);
    shell_ = std::move(shell);
}

std::shared_ptr<PenHubShell> ZorPenHelper::shell() const
{
    std::lock_guard lock(mutex_);
    return shell_;
}

void ZorPenHelper::registerPen(const std::string& macAddress, PenLink link)
{
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        // A transport already registered under this MAC loses its authorisations even if the same
        // one is registered again, so it must be authorised anew.
        if (const auto replaced = pensDict_.find(macAddress); replaced != pensDict_.end() && replaced->second.transport) {
            const auto& old = replaced->second.transport;
            std::erase_if(authorized_, [&](const AuthorizedPen& pen) { return sameOwner(pen.transport, old); });
        }
        // Also removes any entry for this MAC and any whose transport has expired.
        dropAuthorizationLocked(macAddress);
        pen_ = link;
        pensDict_.insert_or_assign(macAddress, link);
        count = pensDict_.size();
    }
    // Done after the lock is released; the weak pointer keeps the parser from holding the hub
    // alive and is empty unless a shared_ptr owns the hub.
    if (link.parser)
        link.parser->setPenDelegate(weak_from_this());
    platform::trace("pensDict count : ", count);
}

void ZorPenHelper::penDisconnected(std::string_view macAddress)
{
    {
        std::lock_guard lock(mutex_);
        dropAuthorizationLocked(macAddress);
    }
    // The lost closure runs after the lock is released.
    penLostDelegate(std::string(macAddress));
}

void ZorPenHelper::dropAuthorizationLocked(std::string_view macAddress)
{
    // The caller holds mutex_. Expired transports are purged on every call, so the list keeps no
    // entries of pens already gone.
    std::erase_if(authorized_, [&](const AuthorizedPen& pen) {
        return pen.macAddress == macAddress || pen.transport.expired();
    });
}

void ZorPenHelper::authorize(const Controller& controller)
{
    // Built before the lock is taken; any earlier entry of the same transport, and any expired
    // one, is removed first, so a transport appears at most once.
    AuthorizedPen pen{controller, controller->macAddress()};
    std::lock_guard lock(mutex_);
    std::erase_if(authorized_, [&](const AuthorizedPen& known) {
        return known.transport.expired() || sameOwner(known.transport, controller);
    });
    authorized_.push_back(std::move(pen));
}

bool ZorPenHelper::isAuthorized(const Controller& controller) const
{
    // A null controller is never authorised.
    if (!controller)
        return false;
    std::lock_guard lock(mutex_);
    return std::any_of(authorized_.begin(), authorized_.end(),
                       [&](const AuthorizedPen& pen) { return sameOwner(pen.transport, controller); });
}

std::map<std::string, PenLink, std::less<>> ZorPenHelper::pensDict() const
{
    std::lock_guard lock(mutex_);
    return pensDict_;
}

std::optional<PenLink> ZorPenHelper::penForMacAddress(std::string_view macAddress) const
{
    std::lock_guard lock(mutex_);
    if (const auto found = pensDict_.find(macAddress); found != pensDict_.end())
        return found->second;
    return std::nullopt;
}

std::shared_ptr<PenParserPort> ZorPenHelper::parserOf(PenConnectingType type, std::string_view macAddress,
                                                      const Controller& controller) const
{
    // Bluetooth pens are found by MAC address; any other type by transport identity, through
    // linkOf.
    const auto link = type == PenConnectingType::BT ? penForMacAddress(macAddress) : linkOf(controller);
    return link ? link->parser : nullptr;
}

std::optional<PenLink> ZorPenHelper::pen() const
{
    std::lock_guard lock(mutex_);
    return pen_;
}

std::map<std::uint32_t, PenLink> ZorPenHelper::connectedHIDDict() const
{
    std::lock_guard lock(mutex_);
    return connectedHIDDict_;
}

void ZorPenHelper::addConnectedHID(std::uint32_t id, PenLink link)
{
    std::lock_guard lock(mutex_);
    connectedHIDDict_.insert_or_assign(id, std::move(link));
}

void ZorPenHelper::removeConnectedHID(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    connectedHIDDict_.erase(id);
}

void ZorPenHelper::clearConnectedHIDDict()
{
    std::lock_guard lock(mutex_);
    connectedHIDDict_.clear();
}

std::optional<PenLink> ZorPenHelper::linkOf(const Controller& controller) const
{
    if (!controller)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    // The Bluetooth table is searched before the HID table; the first link whose transport shares
    // the controller's owner wins.
    for (const auto& [mac, link] : pensDict_)
        if (link.transport && sameOwner(link.transport, controller))
            return link;
    for (const auto& [id, link] : connectedHIDDict_)
        if (link.transport && sameOwner(link.transport, controller))
            return link;
    return std::nullopt;
}

void ZorPenHelper::penDot(const Dot& dot, PenConnectingType connectingType, const Controller& controller)
{
    // Dots of transports not yet authorised, or no longer, are dropped; the closure is called
    // without the lock held.
    if (!isAuthorized(controller)) {
        platform::trace("penDot of a pen that is not authorised... return");
        return;
    }
    dotDelegate(dot, connectingType, controller);
}

void ZorPenHelper::penHoverDot(const Dot& dot, PenConnectingType connectingType, const Controller& controller)
{
    if (!isAuthorized(controller)) {
        platform::trace("penHoverDot of a pen that is not authorised... return");
        return;
    }
    hoverDelegate(dot, connectingType, controller);
}

} // namespace quorvel::pen
