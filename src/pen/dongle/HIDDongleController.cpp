/*
 * Drives a USB pen dongle over a serial line. openSerialPort opens the line and sends the connect
 * request, and startResponseHandler starts a detached loop that reads, deframes and hands each
 * dongle packet to hidCommandParser_, which calls back into this controller's HIDCommandTarget
 * methods. Those callbacks keep the dongle info, link state and pen MAC under mutex_, start or
 * stop a self-rescheduling connecting-state poll, and pass the linked pen to penCommParser_. The
 * line and loop state sit in a shared Link with its own mutex, so the loop may outlive the
 * controller, and closeLine wakes the loop and waits for it before dropping the line.
 */
#include "pen/dongle/HIDDongleController.h"

#include "pen/wire/PenFrame.h"
#include "pen/dongle/HIDCMD.h"
#include "pen/dongle/SerialLine.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

namespace quorvel::pen::dongle {

using platform::trace;

namespace {

// Time between connecting-state polls, the 3-second poll of the class.
constexpr platform::Duration kPenConnectingCheckInterval{3000};

// Renders each byte as five characters; {0x2D, 0x05} becomes "0x2D 0x05 ". The 8-byte buffer holds
// those five characters and the terminator, and the reserve fits the whole text.
std::string packetHexStrings(ByteSpan bytes)
{
    std::string text;
    text.reserve(bytes.size() * 5);
    char item[8];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(item, sizeof item, "0x%02hhX ", byte);
        text += item;
    }
    return text;
}

// The six-line block of a request written to the dongle. Pen packets may carry the pen's or a
// profile's password, so the bytes of a wrapped pen packet are never traced.
void traceRequest(ByteSpan framed)
{
    if (!platform::traceEnabled())
        return;
    // The command is read from the second byte of the framed request; a shorter request or an
    // unknown command byte is noted and not traced.
    const auto command = framed.size() > 1 ? hidCmdFromByte(framed[1]) : std::nullopt;
    if (!command) {
        trace("Request Command is nil... return");
        return;
    }
    // Only the framed size is shown for a wrapped pen packet, so a password inside it never
    // reaches the trace.
    const std::string packet = *command == HIDCMD::REQ_SEND_PEN_PACKET_TO_HID
        ? std::to_string(framed.size()) + " bytes, pen packet not shown "
        : packetHexStrings(framed);
    trace("");
    trace("┌──────────────────── Host → HID ────────────────────");
    platform::traceWith({"", "\n"}, "⎮• Request CMD: ", static_cast<unsigned>(framed[1]), ", ", hidCmdName(*command));
    platform::traceWith({"", "\n"}, "⎮• Packet: [ ", packet, "]");
    trace("└────────────────────────────────────────────────────");
    trace("");
}

} // namespace

// The serial line and the receive loop that reads it. Shared with the loop's thread, which may
// outlive the controller by the few instructions after its last look at it.
struct HIDDongleController::Link {
    // Guards line, loopRunning and loopThread. reuquestToHID holds it across each write, so a
    // write and a swap of the line never overlap.
    std::mutex mutex;
    std::condition_variable loopEnded;
    // The loop reads this through a raw pointer outside the mutex. From any other thread,
    // closeLine moves it out only after the loop has ended.
    std::unique_ptr<SerialLine> line;
    // Set before the loop thread starts and cleared as its last step, so closeLine cannot miss a
    // running loop.
    bool loopRunning = false;
    // Lets closeLine see that it runs inside the loop, where waiting for the loop to end would
    // never return.
    std::thread::id loopThread;
    // Atomic because the loop reads it without the mutex, before each read and before each packet.
    std::atomic<bool> controllerGone{false};
};

// weak_from_this only works once the shared_ptr exists, so the pen parser, which gets a weak_ptr
// to this controller, is created here after make_shared. Token keeps construction outside make()
// impossible.
std::shared_ptr<HIDDongleController> HIDDongleController::make(std::optional<HIDDongleDevice> dongle,
                                                               std::string appVersion, platform::Scheduler& scheduler,
                                                               CalloutPathReader calloutPathOf,
                                                               const platform::Clock* clock,
                                                               platform::NotificationCenter* notifications)
{
    auto controller = std::make_shared<HIDDongleController>(Token{}, std::move(dongle), std::move(appVersion),
                                                            scheduler, std::move(calloutPathOf));
    if (notifications)
        controller->notifications_ = notifications;
    // The parser reaches its pen through this controller, which it must not keep alive.
    controller->penCommParser_ =
        PenCommParser::create(PenConnectingType::HID, std::weak_ptr<PenTransport>(controller), controller->appVersion_,
                              clock, notifications);
    return controller;
}

// hidCommandParser_ takes appVersion_, which is declared and so initialised before it. Swapping
// the two declarations would hand the parser an unset string. An empty reader falls back to
// calloutPathBelow.
HIDDongleController::HIDDongleController(Token, std::optional<HIDDongleDevice> dongle, std::string appVersion,
                                         platform::Scheduler& scheduler, CalloutPathReader calloutPathOf)
    : dongle_(std::move(dongle))
    , scheduler_(scheduler)
    , calloutPathOf_(calloutPathOf ? std::move(calloutPathOf) : &HIDDongleController::calloutPathBelow)
    , appVersion_(std::move(appVersion))
    , hidCommandParser_(*this, appVersion_)
    , link_(std::make_shared<Link>())
{
}

// None when no USB device can be made from the dongle's device.
std::optional<std::string> HIDDongleController::calloutPathBelow(const HIDDongleDevice& dongle)
{
    const auto device = USBDevice::make(dongle.device);
    return device ? device->bsdPath : std::nullopt;
}

// controllerGone goes first, so a running loop stops handing packets over. Then the poll is barred
// for good and the line closed. When the last owner let go inside a loop callback, this runs on
// the loop's thread and closeLine skips the wait.
HIDDongleController::~HIDDongleController()
{
    link_->controllerGone = true;
    {
        std::lock_guard lock(mutex_);
        pollAllowed_ = false;
        cancelPollLocked();
    }
    closeLine();
}

// The open must come first: startResponseHandler starts nothing without a line.
void HIDDongleController::connectDongle()
{
    openSerialPort();
    startResponseHandler();
}

void HIDDongleController::openSerialPort()
{
    if (!dongle_) {
        trace("openSerialPort() HID Dongle is nil... return");
        return;
    }
    const auto path = calloutPathOf_(*dongle_);
    if (!path) {
        trace("BSD Path is nil... return");
        return;
    }
    // Ends any earlier loop and drops its line before the new open.
    closeLine();
    SerialLine::OpenFailure failure;
    auto line = SerialLine::open(*path, failure);
    {
        std::lock_guard lock(mutex_);
        // The last failure is kept until the next successful open clears it.
        openFailure_ = line ? std::nullopt : std::optional(failure.error);
    }
    if (!line) {
        if (failure.stage == SerialLine::OpenFailure::Opening)
            trace("SerialPort Open Failed...");
        else
            trace("SerialPort Error! ErrorCode: ", failure.error.value(), ", ErroirDomain: ",
                  failure.error.category().name());
        return;
    }
    {
        std::lock_guard lock(link_->mutex);
        link_->line = std::move(line);
    }
    {
        std::lock_guard lock(mutex_);
        // The poll is allowed only once the line is in place, since each tick writes to it.
        pollAllowed_ = true;
    }
    trace("==================== SerialPort Opened ! ====================");
    hidCommandParser_.requestHIDConnect();
}

void HIDDongleController::closeSerialPort()
{
    trace("==================== SerialPort Closed... ====================");
    // The loop goes first, so that nothing it reads changes the state after the reset below.
    closeLine();
    {
        std::lock_guard lock(mutex_);
        pollAllowed_ = false;
        cancelPollLocked();
        hidDongleInfo_.reset();
        hid_calibrationDots_.clear();
    }
    // forgetPen reports the lost MAC. The NotConencted state then only posts the stop animation,
    // because pollAllowed_ is already false and the poll cannot restart.
    forgetPen();
    setPenConnectingState(HID_PenConnectingStateEnum::NotConencted);
}

std::optional<std::error_code> HIDDongleController::openFailure() const
{
    std::lock_guard lock(mutex_);
    return openFailure_;
}

void HIDDongleController::setPenLinkObserver(PenLinkObserver observer)
{
    std::lock_guard lock(mutex_);
    penLinkObserver_ = std::move(observer);
}

void HIDDongleController::reportPenLink(const std::string& macAddress, bool linked)
{
    // The observer is copied under mutex_ and called outside it, so it may call back into this
    // controller. An empty MAC, meaning no pen was linked, reports nothing.
    PenLinkObserver observer;
    {
        std::lock_guard lock(mutex_);
        observer = penLinkObserver_;
    }
    if (observer && !macAddress.empty())
        observer(macAddress, linked);
}

void HIDDongleController::closeLine()
{
    // Declared outside the locked block, so the line is destroyed after link_->mutex is released.
    std::unique_ptr<SerialLine> line;
    {
        std::unique_lock lock(link_->mutex);
        if (link_->loopRunning && link_->loopThread != std::this_thread::get_id()) {
            // A close() under a blocked read would neither wake it nor keep the number from being
            // reused by the next open: wake the loop and wait until it has let go of the line.
            if (link_->line)
                link_->line->wake();
            // The loop clears loopRunning under this mutex and notifies as its last step.
            link_->loopEnded.wait(lock, [this] { return !link_->loopRunning; });
        }
        line = std::move(link_->line);
    }
}

void HIDDongleController::startResponseHandler()
{
    std::lock_guard lock(link_->mutex);
    if (!link_->line) {
        trace("responseHandler Serial Port is nil... break loop");
        return;
    }
    if (link_->loopRunning)
        return;
    // Set under the mutex before the thread exists, so a closeLine racing this call waits for the
    // new loop.
    link_->loopRunning = true;
    // The thread shares ownership of Link but holds the controller only weakly, so it never keeps
    // the controller alive between packets.
    std::thread loop(&HIDDongleController::responseHandler, link_, weak_from_this());
    link_->loopThread = loop.get_id();
    // Detached: close waits for the loop itself, and a loop that ends the controller (its last
    // owner let go in a callback) must not join its own thread.
    loop.detach();
}

void HIDDongleController::responseHandler(std::shared_ptr<Link> link, std::weak_ptr<HIDDongleController> weak)
{
    PenDeframer deframer;
    // At most 512 bytes per read. The deframer keeps a partly read frame across reads.
    std::array<std::uint8_t, 512> buffer{};
    for (;;) {
        SerialLine* line = nullptr;
        {
            std::lock_guard lock(link->mutex);
            // Re-read each turn: a closeLine from inside a callback empties it and the loop ends
            // on the next pass.
            line = link->line.get();
        }
        if (!line || link->controllerGone) {
            trace("responseHandler Serial Port is nil... break loop");
            break;
        }
        const auto result = line->waitForInput(buffer);
        // Woken comes from closeLine's wake and ends the loop without a trace.
        if (result.input == SerialLine::Input::Woken)
            break;
        if (result.input == SerialLine::Input::Gone) {
            trace("Device not connected... return");
            break;
        }
        if (result.input == SerialLine::Input::Failed) {
            trace("HID ResponseHandler Error! ErrorCode: ", result.error.value(), ", ErroirDomain: ",
                  result.error.category().name());
            // A failed read is traced and retried; only Woken, Gone, no line or a gone controller
            // end the loop.
            continue;
        }
        deframePenPacketBytes(deframer, ByteSpan(buffer.data(), result.count), [&](ByteSpan packet) {
            // Held for the whole callback: a pen delegate may let go of the last other owner from
            // inside it, and the parsers must outlive the packet they are reading.
            const auto controller = weak.lock();
            if (controller && !link->controllerGone)
                controller->hidCommandParser_.parseHIDPacket(packet);
        });
    }
    std::lock_guard lock(link->mutex);
    link->loopRunning = false;
    link->loopEnded.notify_all();
}

void HIDDongleController::reuquestToHID(ByteSpan requestData)
{
    std::lock_guard lock(link_->mutex);
    if (!link_->line) {
        trace("reuquestToHID(requestData:) Serial Port is nil... return");
        return;
    }
    // A write error is traced and the request is not, so the trace shows only what was written.
    if (const std::error_code error = link_->line->write(requestData)) {
        trace("SendData to HID Error: ", error.message());
        return;
    }
    traceRequest(requestData);
}

void HIDDongleController::sendHIDPacket(ByteSpan packet)
{
    // Frames the packet the command parser built, with the same framing as the pen packet request
    // below.
    reuquestToHID(encodePenFrame(packet));
}

void HIDDongleController::requestSendPenPacketToHID(ByteSpan penPacket)
{
    // For a 10-byte pen packet this is 0x2D, length 12, 0xC0, the 10 bytes, 0xC1. Above
    // kMaxPenPacketToHID, which is 65533 bytes, it is none.
    const auto packet = makePenPacketToHID(penPacket);
    if (!packet) {
        trace("requestSendPenPacketToHID: a pen packet of", penPacket.size(), "bytes does not fit... return");
        return;
    }
    const Bytes frame = encodePenFrame(*packet);
    trace("Request requestSendPenPacketToHID -> 0x2D");
    reuquestToHID(frame);
}

void HIDDongleController::SetHIDValidState(const HID_DongleInfo& info)
{
    trace("==================== SetHIDValidState ====================");
    {
        std::lock_guard lock(mutex_);
        // Stored even when invalid: penDisconnected then ignores the dongle's reports.
        hidDongleInfo_ = info;
    }
    trace("HID isValid? : ", info.isValid ? "true" : "false");
    if (info.isValid)
        hidCommandParser_.requestHID_PenConnectingState();
}

void HIDDongleController::setPenConnectingState(HID_PenConnectingStateEnum state)
{
    {
        std::lock_guard lock(mutex_);
        // Stored before the side effects. NotConencted and Scanning start the poll and stop the
        // animation, TryingConnect starts both, and Connected stops the poll.
        hid_PenConnectingState_ = state;
    }
    switch (state) {
    case HID_PenConnectingStateEnum::NotConencted:
    case HID_PenConnectingStateEnum::Scanning:
        trace("HID - Pen Not Connected... Start Pen Connecting Timer");
        startPenConnectingCheckTimer();
        notifications_->postOnMain("stopPenConnectingAnimation");
        break;
    case HID_PenConnectingStateEnum::TryingConnect:
        trace("HID - Pen TryingConnect... Start Pen Connecting Timer");
        startPenConnectingCheckTimer();
        notifications_->postOnMain("startPenConnectingAnimation");
        break;
    case HID_PenConnectingStateEnum::Connected:
        trace("HID - Pen Connected !!!");
        stopPenConnectingCheckTimer();
        break;
    }
}

void HIDDongleController::startPenConnectingCheckTimer()
{
    std::lock_guard lock(mutex_);
    // Only while the line is open: a closed controller has nobody to ask.
    if (!pollAllowed_ || penConnectingCheckTimer_)
        return;
    schedulePollLocked();
}

void HIDDongleController::stopPenConnectingCheckTimer()
{
    trace("========== STOP PEN CONNECTING CHECK TIMER ==========");
    std::lock_guard lock(mutex_);
    cancelPollLocked();
}

void HIDDongleController::schedulePollLocked()
{
    // Each schedule gets a fresh generation. The weak capture turns a tick after the controller's
    // end into nothing. The caller must hold mutex_.
    const std::uint64_t generation = ++pollGeneration_;
    penConnectingCheckTimer_ = scheduler_.schedule(
        kPenConnectingCheckInterval, [weak = weak_from_this(), generation] {
            if (const auto self = weak.lock())
                self->pollTick(generation);
        });
}

void HIDDongleController::cancelPollLocked()
{
    if (penConnectingCheckTimer_)
        scheduler_.cancel(*std::exchange(penConnectingCheckTimer_, std::nullopt));
}

void HIDDongleController::pollTick(std::uint64_t generation)
{
    {
        std::lock_guard lock(mutex_);
        // A tick already on its way when the poll was stopped (or restarted) does nothing.
        if (generation != pollGeneration_ || !penConnectingCheckTimer_)
            return;
        // The next tick is booked under the lock before the request, so the chain continues. The
        // request itself is sent outside mutex_.
        schedulePollLocked();
    }
    trace("=====> Request Pen Connecting State");
    hidCommandParser_.requestHID_PenConnectingState();
}

void HIDDongleController::requestPenConnectingState()
{
    trace("=====> Request Pen Connecting State");
    hidCommandParser_.requestHID_PenConnectingState();
}

void HIDDongleController::setConnectedPenMacAddress(const std::string& macAddress)
{
    // The poll stops even when no dongle info is held and the MAC is then dropped. Only the
    // presence of the info is checked, not isValid.
    stopPenConnectingCheckTimer();
    {
        std::lock_guard lock(mutex_);
        if (!hidDongleInfo_) {
            trace("HID is invalid... return");
            return;
        }
        hid_penMacAddress_ = macAddress;
    }
    trace("• HID Connected Pen MacAddress: ", macAddress);
    // Before the pen's exchange starts, so that whoever keeps the pen knows it when it answers.
    reportPenLink(macAddress, true);
    // Opens the pen's own exchange, which from here on runs as with a Bluetooth pen.
    penCommParser_->requestVersionInfo(macAddress);
}

void HIDDongleController::penDisconnected(HID_Pen_DisconnectedReasonEnum reason)
{
    std::string lost;
    {
        std::lock_guard lock(mutex_);
        if (!hidDongleInfo_) {
            trace("HID Dongle Info is nil... return");
            return;
        }
        // While the dongle is invalid, the MAC is kept and nothing is reported.
        if (!hidDongleInfo_->isValid)
            return;
        trace("• ", hid_penMacAddress_, " is Disconnected..! Reason: ", caseName(reason));
        // Cleared under the lock and reported outside it, as reportPenLink needs.
        lost = std::exchange(hid_penMacAddress_, std::string());
    }
    reportPenLink(lost, false);
}

void HIDDongleController::disconnectPen()
{
    // The state change after the request restarts the poll while the line is open, and forgetPen
    // then reports the MAC as unlinked.
    hidCommandParser_.requestHIDPenDisconnect();
    setPenConnectingState(HID_PenConnectingStateEnum::NotConencted);
    forgetPen();
}

void HIDDongleController::forgetPen()
{
    forgetPenSetting();
    std::string lost;
    {
        std::lock_guard lock(mutex_);
        lost = std::exchange(hid_penMacAddress_, std::string());
        // The version info goes with the MAC, so a later pen never inherits it.
        hid_penVersionInfo_.reset();
    }
    reportPenLink(lost, false);
}

void HIDDongleController::relayPenBytes(ByteSpan bytes)
{
    // Bytes the dongle relayed go into the pen parser's own deframer, as a directly connected
    // pen's would.
    penCommParser_->deframePenPacketBytes(bytes);
}

void HIDDongleController::setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate)
{
    penCommParser_->setPenDelegate(std::move(delegate));
}

std::optional<PenVersionInfo> HIDDongleController::hid_penVersionInfo() const
{
    std::lock_guard lock(mutex_);
    return hid_penVersionInfo_;
}

void HIDDongleController::setPenVersionInfo(std::optional<PenVersionInfo> info)
{
    std::lock_guard lock(mutex_);
    hid_penVersionInfo_ = std::move(info);
}

void HIDDongleController::requestStartForceSerialTransfer()
{
    hidCommandParser_.requestStartForceSerialTransfer();
}

void HIDDongleController::requestStopForceSerialTransfer()
{
    hidCommandParser_.requestStopForceSerialTransfer();
}

void HIDDongleController::setCalibrationDot(const Dot& dot)
{
    std::vector<Dot> dots;
    std::shared_ptr<HIDDongleCalibrationDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // Dots gather until closeSerialPort or clearCalibrationDots. The delegate is called
        // outside the lock with a snapshot, and only while it is still alive.
        hid_calibrationDots_.push_back(dot);
        delegate = hid_caliDelegate_.lock();
        if (delegate)
            dots = hid_calibrationDots_;
    }
    if (delegate)
        delegate->getCalibrationInfo(dots);
}

void HIDDongleController::sendCalibrationInfo(const std::vector<Dot>& caliDots, bool reset)
{
    // With fewer than four dots and no reset, nothing is sent.
    hidCommandParser_.requestSendCalibrationInfo(caliDots, reset);
}

void HIDDongleController::setCalibrationDelegate(std::weak_ptr<HIDDongleCalibrationDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    hid_caliDelegate_ = std::move(delegate);
}

std::vector<Dot> HIDDongleController::hid_calibrationDots() const
{
    std::lock_guard lock(mutex_);
    return hid_calibrationDots_;
}

void HIDDongleController::clearCalibrationDots()
{
    std::lock_guard lock(mutex_);
    hid_calibrationDots_.clear();
}

HID_PenConnectingStateEnum HIDDongleController::hid_PenConnectingState() const
{
    std::lock_guard lock(mutex_);
    return hid_PenConnectingState_;
}

std::optional<HID_DongleInfo> HIDDongleController::hidDongleInfo() const
{
    std::lock_guard lock(mutex_);
    return hidDongleInfo_;
}

std::string HIDDongleController::macAddress() const
{
    std::lock_guard lock(mutex_);
    return hid_penMacAddress_;
}

bool operator==(const HIDDongleController& a, const HIDDongleController& b)
{
    // Two controllers without dongles are equal; one without a dongle equals nothing else.
    if (!a.dongle_ || !b.dongle_)
        return !a.dongle_ && !b.dongle_;
    // Calls each controller's own path reader, which by default looks up the USB device every
    // time.
    return a.dongle_->device == b.dongle_->device && a.calloutPathOf_(*a.dongle_) == b.calloutPathOf_(*b.dongle_);
}

} // namespace quorvel::pen::dongle
