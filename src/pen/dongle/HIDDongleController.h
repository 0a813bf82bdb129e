#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenTransport.h"
#include "pen/parser/ZorPenDataDelegate.h"
#include "pen/dongle/HIDCommandParser.h"
#include "pen/dongle/HIDRecords.h"
#include "pen/dongle/USBDevice.h"
#include "platform/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel::pen::dongle {

// The calibration view: receives every calibration dot collected so far.
class HIDDongleCalibrationDelegate {
public:
    virtual ~HIDDongleCalibrationDelegate() = default;
    virtual void getCalibrationInfo(const std::vector<Dot>& caliDots) = 0;
};

// The transport of one USB pen dongle: its serial line, the receive loop, the dongle's requests,
// the link state of the dongle's pen with its 3-second poll, and the pen behind it (type HID).
// The receive loop holds the controller while it hands over what it read, so a receiver may let
// go of the last other owner from inside a callback; the controller then ends on the loop's
// thread once that callback returns, and the scheduler it borrows must outlive it.
class HIDDongleController final : public PenTransport,
                                  public HIDCommandTarget,
                                  public std::enable_shared_from_this<HIDDongleController> {
    struct Token {};

public:
    // Where the dongle's serial device is; by default the tty node below its USB device.
    using CalloutPathReader = std::function<std::optional<std::string>(const HIDDongleDevice&)>;
    static std::optional<std::string> calloutPathBelow(const HIDDongleDevice& dongle);
    // Told when the dongle links a pen (its MAC, true) and when that pen goes (false), on the thread
    // that learnt it: the receive loop, or whoever let the pen go.
    using PenLinkObserver = std::function<void(const std::string& macAddress, bool linked)>;

    // `appVersion` is the program's version text for the connect request; `scheduler` runs the poll;
    // `clock` goes to the pen's parser (see PenCommParser); the connecting animation's start and stop
    // are posted to `notifications` (a centre of the controller's own, which nobody observes, when none
    // is given), which outlives the controller, as the parser's "penSettingRequestFinished" is.
    static std::shared_ptr<HIDDongleController> make(std::optional<HIDDongleDevice> dongle, std::string appVersion,
                                                     platform::Scheduler& scheduler,
                                                     CalloutPathReader calloutPathOf = {},
                                                     const platform::Clock* clock = nullptr,
                                                     platform::NotificationCenter* notifications = nullptr);
    HIDDongleController(Token, std::optional<HIDDongleDevice> dongle, std::string appVersion,
                        platform::Scheduler& scheduler, CalloutPathReader calloutPathOf);
    ~HIDDongleController() override;
    HIDDongleController(const HIDDongleController&) = delete;
    HIDDongleController& operator=(const HIDDongleController&) = delete;

    // Opens the line and starts the receive loop.
    void connectDongle();
    // Opens the dongle's serial device and sends the connect request.
    void openSerialPort();
    // Ends the receive loop, closes the line and forgets the dongle's pen; the poll stops for good.
    void closeSerialPort();
    // Why the last opening of the line failed; none after a successful one.
    std::optional<std::error_code> openFailure() const;
    // Set before the line opens.
    void setPenLinkObserver(PenLinkObserver observer);
    // Starts the receive loop on the open line; a line that is not open starts nothing.
    void startResponseHandler();

    // Writes one framed dongle packet.
    void reuquestToHID(ByteSpan requestData);
    // Wraps one pen packet into the dongle's pen-packet command and sends it.
    void requestSendPenPacketToHID(ByteSpan penPacket);

    void startPenConnectingCheckTimer();
    void stopPenConnectingCheckTimer();
    void requestPenConnectingState();
    // Asks the dongle to drop its pen and forgets the pen.
    void disconnectPen();

    void requestStartForceSerialTransfer();
    void requestStopForceSerialTransfer();
    void setCalibrationDot(const Dot& dot);
    void sendCalibrationInfo(const std::vector<Dot>& caliDots, bool reset);
    void setCalibrationDelegate(std::weak_ptr<HIDDongleCalibrationDelegate> delegate);
    std::vector<Dot> hid_calibrationDots() const;
    void clearCalibrationDots();

    HID_PenConnectingStateEnum hid_PenConnectingState() const;
    std::optional<HID_DongleInfo> hidDongleInfo() const;
    const std::optional<HIDDongleDevice>& dongle() const { return dongle_; }

    // The protocol parser of the pen behind the dongle; its requests go out through this controller.
    const std::shared_ptr<PenCommParser>& penCommParser() const { return penCommParser_; }
    void setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate);
    // The linked pen's version information, as the pen hub keeps it; forgotten with the pen.
    std::optional<PenVersionInfo> hid_penVersionInfo() const;
    void setPenVersionInfo(std::optional<PenVersionInfo> info);

    // What the command parser reports.
    void sendHIDPacket(ByteSpan packet) override;
    void SetHIDValidState(const HID_DongleInfo& info) override;
    void setPenConnectingState(HID_PenConnectingStateEnum state) override;
    void setConnectedPenMacAddress(const std::string& macAddress) override;
    void penDisconnected(HID_Pen_DisconnectedReasonEnum reason) override;
    void relayPenBytes(ByteSpan bytes) override;

    // The pen behind the dongle.
    PenConnectingType connectingType() const override { return PenConnectingType::HID; }
    std::string macAddress() const override;
    void sendPenPacket(std::span<const std::uint8_t> packet) override { requestSendPenPacketToHID(packet); }
    void disconnect() override { disconnectPen(); }

    // Two controllers are equal without dongles, or with the same dongle at the same callout path.
    friend bool operator==(const HIDDongleController& a, const HIDDongleController& b);

private:
    struct Link;
    static void responseHandler(std::shared_ptr<Link> link, std::weak_ptr<HIDDongleController> controller);
    void closeLine();
    void pollTick(std::uint64_t generation);
    void schedulePollLocked();
    void cancelPollLocked();
    void forgetPen();
    void reportPenLink(const std::string& macAddress, bool linked);

    const std::optional<HIDDongleDevice> dongle_;
    platform::Scheduler& scheduler_;
    const CalloutPathReader calloutPathOf_;
    const std::string appVersion_;
    HIDCommandParser hidCommandParser_;
    std::shared_ptr<PenCommParser> penCommParser_; // set by make(), then fixed
    platform::NotificationCenter ownNotifications_;
    platform::NotificationCenter* notifications_ = &ownNotifications_; // set by make(), then fixed
    const std::shared_ptr<Link> link_;

    mutable std::mutex mutex_;
    std::optional<HID_DongleInfo> hidDongleInfo_;
    HID_PenConnectingStateEnum hid_PenConnectingState_ = HID_PenConnectingStateEnum::NotConencted;
    std::string hid_penMacAddress_;
    std::optional<PenVersionInfo> hid_penVersionInfo_;
    std::vector<Dot> hid_calibrationDots_;
    std::weak_ptr<HIDDongleCalibrationDelegate> hid_caliDelegate_;
    bool pollAllowed_ = false; // only while the line is open
    std::optional<platform::Scheduler::TimerId> penConnectingCheckTimer_;
    std::uint64_t pollGeneration_ = 0;
    std::optional<std::error_code> openFailure_;
    PenLinkObserver penLinkObserver_;
};

} // namespace quorvel::pen::dongle
