#pragma once

#include "pen/hub/ClosureSlot.h"
#include "pen/hub/PenHubShell.h"
#include "pen/parser/PenLink.h"
#include "pen/parser/ZorPenDataDelegate.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}

namespace quorvel::pen {

class PenProfileHelper;

// Where the pen link meets the rest of the program: the connected pens by MAC address, and the
// closures through which their dots and messages reach the views. Every pen's parser reports here.
//
// A pen's dots, hover dots and stored-note data pass only after that pen's PEN_AUTHORIZED; before
// it only its password, settings and authorisation messages do. Its authorisation ends when it
// disconnects or another transport is registered under its MAC address.
class ZorPenHelper final : public ZorPenDataDelegate, public std::enable_shared_from_this<ZorPenHelper> {
public:
    using Controller = std::shared_ptr<PenTransport>;

    // The low-battery alert follows "isBattryLevelNotiOn" of `defaults`. No profile helper: one over
    // the same defaults and notifications; no defaults: empty ones of its own, as on a first start.
    // The hub posts to `notifications`, which outlives it; nowhere when none is given.
    explicit ZorPenHelper(std::shared_ptr<PenHubShell> shell = nullptr,
                          std::shared_ptr<PenProfileHelper> profiles = nullptr,
                          std::shared_ptr<const platform::UserDefaults> defaults = nullptr,
                          platform::NotificationCenter* notifications = nullptr);

    // Without a shell low battery shows nothing.
    void setShell(std::shared_ptr<PenHubShell> shell);
    // The shell's services for the program's other alerts; none before the shell installs them.
    std::shared_ptr<PenHubShell> shell() const;
    // The helper that keeps each pen's name in its profile.
    PenProfileHelper& profiles() const { return *profiles_; }

    // Makes the pen the most recent one and its parser report here; replaces an earlier entry
    // under the MAC address. Entries are never removed.
    void registerPen(const std::string& macAddress, PenLink link);
    // The pen's link went down: its authorisation ends and penLostDelegate hears of it.
    void penDisconnected(std::string_view macAddress);

    std::map<std::string, PenLink, std::less<>> pensDict() const;
    std::optional<PenLink> penForMacAddress(std::string_view macAddress) const;
    std::optional<PenLink> pen() const;
    bool isAuthorized(const Controller& controller) const;
    // The parser that reaches a pen: a Bluetooth pen's by its MAC address in pensDict, a dongle pen's
    // by its controller; none for a pen the hub does not know.
    std::shared_ptr<PenParserPort> parserOf(PenConnectingType type, std::string_view macAddress,
                                            const Controller& controller) const;

    int maxPressure() const { return maxPressure_.load(); }
    int passwordRetryCount() const { return passwordRetryCount_.load(); }
    bool isCalibrationMode() const { return isCalibrationMode_.load(); }
    void setCalibrationMode(bool on) { isCalibrationMode_.store(on); }
    // Dongle pens by their dongle's number, while the dongle is plugged in.
    std::map<std::uint32_t, PenLink> connectedHIDDict() const;
    void addConnectedHID(std::uint32_t id, PenLink link);
    void removeConnectedHID(std::uint32_t id);
    void clearConnectedHIDDict();

    ClosureSlot<bool, PenConnectingType, const Controller&> penAuthorizedDelegate;
    ClosureSlot<const PenSettingStruct&> penSettingDelegate;
    ClosureSlot<const Dot&, PenConnectingType, const Controller&> dotDelegate;
    ClosureSlot<bool> passwordChangeDelegate;
    ClosureSlot<const OfflineNoteList&, const std::string&> offlinenoteDelegate;
    ClosureSlot<const OfflinePageList&, const std::string&> offlinepageDelegate;
    // Takes one chunk of stored strokes and the pen's MAC address; answers whether it kept them.
    // The pen is told the chunk arrived only on true, and may then delete it.
    AnsweringClosureSlot<bool, const OffLineData&, const std::string&> offlinedataDelegate;
    ClosureSlot<float> offlinestatusDelegate;
    // A pen's link went down (its MAC address); called on the thread that reported the loss.
    ClosureSlot<const std::string&> penLostDelegate;
    ClosureSlot<bool> fwUpdateSuccessDelegate;
    // The pen answered a firmware start with this error code: the transfer never began.
    ClosureSlot<int> fwUpdateStartErrorDelegate;
    ClosureSlot<float> penFWUpgradePerDelegate;
    ClosureSlot<const Dot&, PenConnectingType, const Controller&> hoverDelegate;

    void penDot(const Dot& dot, PenConnectingType connectingType, const Controller& controller) override;
    void handlePenMessage(const ZorPenMessage& message, PenConnectingType connectingType,
                          const Controller& controller) override;
    void penHoverDot(const Dot& dot, PenConnectingType connectingType, const Controller& controller) override;
    // False for a pen that is not authorised and when no offline-data closure is installed.
    bool keepOfflineData(const OffLineData& data, PenConnectingType connectingType,
                         const Controller& controller) override;

private:
    struct AuthorizedPen {
        std::weak_ptr<PenTransport> transport;
        std::string macAddress;
    };

    // The registered (or dongle) link whose transport is this controller.
    std::optional<PenLink> linkOf(const Controller& controller) const;
    void dropAuthorizationLocked(std::string_view macAddress);
    void authorize(const Controller& controller);
    void handleLowBattery(int level);
    void handleAuthorized(PenConnectingType connectingType, const Controller& controller);

    const std::shared_ptr<const platform::UserDefaults> defaults_;
    platform::NotificationCenter* const notifications_;
    const std::shared_ptr<PenProfileHelper> profiles_;
    std::atomic<int> maxPressure_{255};
    std::atomic<int> passwordRetryCount_{0};
    std::atomic<bool> isCalibrationMode_{false};

    mutable std::mutex mutex_;
    std::shared_ptr<PenHubShell> shell_;
    std::map<std::string, PenLink, std::less<>> pensDict_;
    std::optional<PenLink> pen_;
    std::map<std::uint32_t, PenLink> connectedHIDDict_;
    std::vector<AuthorizedPen> authorized_;
};

} // namespace quorvel::pen
