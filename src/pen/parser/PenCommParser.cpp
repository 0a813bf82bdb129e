/*
 * Turns a pen's notification bytes into dots and messages for the pen hub. Bytes pass through
 * deframePenPacketBytes into parsePenDataPacket, which checks the command byte and length field
 * and dispatches by command. Page, pen-down, pen-up and dot events share state across packets:
 * current page, timestamp, tip, colour and whether a stroke is open. So a dot counts only after a
 * page has arrived. Each built dot goes through filter_, whose filteredDot callback forwards it.
 * The delegate and transport are held weakly, so either going away silences the matching output;
 * list messages reach the delegate later via the main queue.
 */
#include "pen/parser/PenCommParser.h"

#include "pen/wire/Cmd.h"
#include "pen/wire/LiveRecords.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"

namespace quorvel::pen {
namespace {

// Commands the program sends and a pen never does.
bool isOutgoingOnly(CMD cmd)
{
    switch (cmd) {
    case CMD::VERSION_INFO: case CMD::COMPARE_PWD: case CMD::CHANGE_PWD: case CMD::PEN_STATE:
    case CMD::SET_PEN_STATE: case CMD::SET_NOTE_LIST: case CMD::REQ1_OFFLINE_NOTE_LIST:
    case CMD::REQ2_OFFLINE_PAGE_LIST: case CMD::REQ1_OFFLINE_DATA: case CMD::REQ_DEL_OFFLINE_DATA:
    case CMD::REQ1_FW_FILE: case CMD::REQ_PROFILE: case CMD::RES2_OFFLINE_DATA: case CMD::RES2_FW_FILE:
        return true;
    default:
        return false;
    }
}

} // namespace

std::shared_ptr<PenCommParser> PenCommParser::create(PenConnectingType type, std::weak_ptr<PenTransport> transport,
                                                     std::string programVersion, const platform::Clock* clock,
                                                     platform::NotificationCenter* notifications)
{
    return std::make_shared<PenCommParser>(type, std::move(transport), std::move(programVersion), clock, notifications);
}

std::shared_ptr<PenCommParser> PenCommParser::create(PenConnectingType type, std::weak_ptr<PenTransport> transport,
                                                     std::string programVersion, const platform::Clock& clock,
                                                     platform::NotificationCenter* notifications)
{
    return create(type, std::move(transport), std::move(programVersion), &clock, notifications);
}

PenCommParser::PenCommParser(PenConnectingType type, std::weak_ptr<PenTransport> transport, std::string programVersion,
                             const platform::Clock* clock, platform::NotificationCenter* notifications)
    : penConnectedType_(type)
    , transport_(std::move(transport))
    , programVersion_(std::move(programVersion))
    , clock_(clock ? *clock : systemClock_)
    , notifications_(notifications ? *notifications : ownNotifications_)
{
    // The filter calls back into filteredDot on this parser; without this, no filtered dot would
    // reach the delegate.
    filter_.listener = this;
    deframer_.packetData.reserve(256);
}

void PenCommParser::setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    // Held weakly under delegateMutex_. Each send locks it anew through delegate(), so a destroyed
    // delegate just makes later sends do nothing.
    penDelegate_ = std::move(delegate);
}

std::shared_ptr<ZorPenDataDelegate> PenCommParser::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return penDelegate_.lock();
}

void PenCommParser::deframePenPacketBytes(ByteSpan notification)
{
    // deframer_ is a member that outlives this call; each complete packet it hands to the callback
    // goes to parsePenDataPacket.
    pen::deframePenPacketBytes(deframer_, notification, [this](ByteSpan packet) { parsePenDataPacket(packet); });
}

void PenCommParser::parsePenDataPacket(ByteSpan p)
{
    if (p.empty())
        return;
    // Byte 0 names the command; an unknown byte drops the whole packet.
    const std::optional<CMD> cmd = cmdFromByte(p[0]);
    if (!cmd) {
        platform::trace("CMD Error");
        return;
    }
    // This is only a trace. Parsing goes on without a delegate, so page, time and stroke state
    // still follow the pen.
    if (platform::traceEnabled() && !delegate())
        platform::trace(penConnectedType_ == PenConnectingType::HID ? "HID need to set penDelegate"
                                                                    : "BT need to set penDelegate");
    // Plain commands need three bytes and response-form ones four before the length can be read. A
    // three-byte response packet is dropped without a trace.
    if (p.size() < 3 || (usesResponseForm(*cmd) && p.size() < 4))
        return; // no complete length field
    if (isOutgoingOnly(*cmd)) {
        platform::trace("---------- Not implemented CMD ----------");
        platform::trace(cmdName(*cmd), static_cast<int>(p[0]));
        return;
    }
    // The length is a little-endian 16-bit field whose offset depends on the command's form, as
    // does where the payload starts.
    const std::size_t length = readUInt16LE(p, lengthOffset(*cmd));
    const std::size_t offset = payloadOffset(*cmd);
    // Both events take their one byte whatever the length field says.
    if (*cmd == CMD::EVENT_POWER_OFF) {
        if (p.size() > 3)
            handlePowerOff(p[3]);
        return;
    }
    if (*cmd == CMD::EVENT_BATT_ALARM) {
        if (p.size() > 3)
            sendPenMessage(penConnectedType_, ZorPenMessage::eventLowBattery(p[3]));
        return;
    }
    // Extra trailing bytes are allowed; missing ones are not. With a payload offset of 4, a
    // ten-byte packet carries at most 6 bytes, so a length of 7 is rejected.
    if (p.size() - offset < length) {
        platform::trace("Error packet length", cmdName(*cmd));
        return;
    }
    const ByteSpan payload = p.subspan(offset, length);
    // Byte 1 is the error code only in the response form. Other commands get 0, so the checks
    // below always see success for them.
    const std::uint8_t errorCode = usesResponseForm(*cmd) ? p[1] : 0;

    switch (*cmd) {
    case CMD::EVENT_PEN_NEWID:
    case CMD::EVENT_NEW_PEN_NEWID:
        handlePageInfo(payload);
        break;
    case CMD::EVENT_NEW_PEN_DOWN:
        if (const PenDown down = PenDown::read(payload); down.isValid)
            handlePenDown(down.time, down.penTipType, down.penColor);
        break;
    case CMD::EVENT_PEN_UPDOWN:
        if (const PenUpDown upDown = PenUpDown::read(payload); upDown.isValid) {
            if (upDown.upDown == DotType::Down)
                handlePenDown(upDown.time, upDown.penTipType, upDown.penColor);
            else if (upDown.upDown == DotType::Up)
                handlePenUp();
        }
        break;
    case CMD::EVENT_NEW_PEN_UP:
        if (PenUp::read(payload).isValid)
            handlePenUp();
        break;
    case CMD::EVENT_PEN_DOTCODE:
    case CMD::EVENT_NEW_PEN_DOT:
        handleDot(payload);
        break;
    case CMD::EVENT_PEN_DOTCODE2:
    case CMD::EVENT_PEN_DOTCODE3:
        handleCompactDot(*cmd);
        break;
    case CMD::EVENT_HOVER_DOT:
        handleHoverDot(payload);
        break;
    case CMD::EVENT_DOT_ERROR:
    case CMD::EVENT_NEW_DOT_ERROR:
        if (const DotError error = DotError::read(payload); error.isValid)
            sendPenMessage(penConnectedType_, ZorPenMessage::eventDotError(error));
        break;
    case CMD::RES_VERSION_INFO:
        handleVersionInfo(errorCode, payload);
        break;
    case CMD::RES_PEN_STATE:
        if (errorCode == 0)
            handlePenSetting(payload);
        break;
    case CMD::RES_COMPARE_PWD:
        handleComparePassword(errorCode, payload);
        break;
    case CMD::RES_CHANGE_PWD:
        handleChangePassword(errorCode, payload);
        break;
    case CMD::RES_SET_PEN_STATE:
        handleSetPenState(errorCode, payload);
        break;
    case CMD::RES_SET_NOTE_LIST:
        platform::trace("Res UsingNote : ", static_cast<int>(errorCode), ", ", errorCode == 0 ? "Success" : "Fail");
        break;
    case CMD::RES1_OFFLINE_NOTE_LIST:
        handleOfflineNoteList(errorCode, payload);
        break;
    case CMD::RES2_OFFLINE_PAGE_LIST:
        handleOfflinePageList(errorCode, payload);
        break;
    case CMD::RES1_OFFLINE_DATA_INFO:
        handleOfflineDataInfo(errorCode, payload);
        break;
    case CMD::REQ2_OFFLINE_DATA:
        handleOfflineChunk(payload);
        break;
    case CMD::RES_DEL_OFFLINE_DATA:
        handleDeleteOfflineData(errorCode, payload);
        break;
    case CMD::RES1_FW_FILE:
        handleFirmwareFirstAnswer(errorCode, payload);
        break;
    case CMD::REQ2_FW_FILE:
        handleFirmwareChunkRequest(payload);
        break;
    case CMD::RES_PROFILE:
        handleProfile(errorCode, payload);
        break;
    default:
        break; // every other code is one the program sends
    }
}

void PenCommParser::handlePageInfo(ByteSpan payload)
{
    const PageInfo page = PageInfo::read(payload);
    if (!page.isValid) {
        platform::trace("PageInfo is invalid");
        return;
    }
    if (currentDot_) {
        // A new page while writing closes the stroke on its old page; the next dot opens one here.
        endOpenStroke();
        // Set whenever a dot has been seen, even if no stroke was open, so the first dot on the
        // new page is a Down.
        isDown_ = true;
    }
    currentPage_ = page;
}

void PenCommParser::handlePenDown(std::int64_t time, PenTipType tip, PenColor color)
{
    // A pen-up that went missing (or came malformed): the open stroke still ends before the new
    // one starts, or its last dot would open the next stroke and the hub would never see its end.
    endOpenStroke();
    isDown_ = true;
    // The pen-down time is the base for the deltas that follow: with a down at 1000 and deltas of
    // 5 and 7, the dots get 1005 and 1012.
    timestamp_ = time;
    penTipType_ = tip;
    penTipColor_ = color;
}

void PenCommParser::handlePenUp()
{
    endOpenStroke();
}

void PenCommParser::endOpenStroke()
{
    // Only an open stroke is closed: a pen-up with no dot since the last one adds no stroke.
    if (!currentDot_ || !strokeOpen_)
        return;
    // The Up is a copy of the last dot, with the same place, page and time. currentDot_ itself
    // stays, so a later page change finds the stroke already closed.
    Dot up = *currentDot_;
    up.dotType = DotType::Up;
    filter_.filterDot(up);
    strokeOpen_ = false;
}

void PenCommParser::handleDot(ByteSpan payload)
{
    const std::shared_ptr<PenTransport> transport = transport_.lock();
    if (!transport)
        return;
    // The MAC address comes from the live transport. maxForce_, the maximum pressure
    // handlePenSetting last accepted, goes to readEvent.
    Dot dot = Dot::readEvent(payload, transport->macAddress(), maxForce_);
    if (!dot.isValid) {
        platform::trace("dot is invalid");
        return;
    }
    // Dots before any page are dropped without advancing timestamp_, so their deltas are lost to
    // later dots.
    if (!currentPage_) {
        platform::trace("• Skipped dot data: ", static_cast<int>(dot.nTimeDelta), dot.x, dot.y);
        return;
    }
    timestamp_ += dot.nTimeDelta;
    dot.time = timestamp_;
    dot.pageInfo = *currentPage_;
    dot.penTipType = penTipType_;
    dot.penTipColor = penTipColor_;
    // Only the first dot after a pen-down or page change is Down. isDown_ is cleared right after
    // filtering, so the rest are Move.
    dot.dotType = isDown_ ? DotType::Down : DotType::Move;
    filter_.filterDot(dot);
    isDown_ = false;
    strokeOpen_ = true;
    currentDot_ = std::move(dot);
}

void PenCommParser::handleCompactDot(CMD cmd)
{
    // Compact dots carry no page and no time; mixed into a stroke they would corrupt it.
    platform::trace("Compact dot dropped", cmdName(cmd));
}

void PenCommParser::handleHoverDot(ByteSpan payload)
{
    const DotHover hover = DotHover::read(payload);
    if (!hover.isValid)
        return;
    Dot dot = hover.toDot();
    if (currentPage_)
        dot.pageInfo = *currentPage_;
    // Hover dots bypass filter_ and all stroke state. The page is attached only when one is known,
    // and a lost transport is passed on as null.
    forwardHoverDot(dot, penConnectedType_, transport_.lock());
}

void PenCommParser::handlePowerOff(std::uint8_t reasonByte)
{
    const std::shared_ptr<PenTransport> transport = transport_.lock();
    if (!transport)
        return;
    const PenPowerOffReason reason = powerOffReasonFromByte(reasonByte);
    // A power-off for an update is reported as firmware progress of 100 instead of a power-off.
    // Either way, the transport is disconnected afterwards.
    if (reason == PenPowerOffReason::Update)
        sendPenMessage(penConnectedType_, ZorPenMessage::penFwUpgradeStatus(100.0f));
    else
        sendPenMessage(penConnectedType_, ZorPenMessage::eventPowerOff(reason));
    transport->disconnect();
}

void PenCommParser::handlePenSetting(ByteSpan payload)
{
    const PenSettingStruct setting = PenSettingStruct::read(payload);
    if (!setting.isValid)
        return;
    // Zero would make the force divisor zero, so the earlier value is kept.
    if (setting.maxPressure > 0)
        maxForce_ = setting.maxPressure;
    else
        platform::trace("Maximum pressure 0 ignored; force divisor stays", maxForce_);
    if (const auto transport = transport_.lock())
        transport->keepPenSetting(setting);
    // A locked pen gets its setting and a password request with retryCnt as both counts. It
    // returns before needAuthorized_ or the finished notification is touched.
    if (setting.lock == PenSettingStruct::Lock::Lock) {
        sendPenMessage(penConnectedType_, ZorPenMessage::penSettingInfo(setting));
        PenPasswordStruct request;
        request.isValid = true;
        request.retryCount = setting.retryCnt;
        request.resetCount = setting.retryCnt;
        sendPenMessage(penConnectedType_, ZorPenMessage::penPasswordRequest(request));
        return;
    }
    // While needAuthorized_ is set, the first unlocked setting is reported as PEN_AUTHORIZED
    // instead of the setting itself, and the flag is cleared.
    if (needAuthorized_) {
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::PEN_AUTHORIZED));
        needAuthorized_ = false;
    } else {
        sendPenMessage(penConnectedType_, ZorPenMessage::penSettingInfo(setting));
    }
    notifications_.postOnMain("penSettingRequestFinished");
}

void PenCommParser::filteredDot(const Dot& dot)
{
    if (const auto receiver = delegate())
        receiver->penDot(dot, penConnectedType_, transport_.lock());
}

void PenCommParser::sendPenMessage(PenConnectingType, const ZorPenMessage& message)
{
    // The type parameter is ignored: the message always carries penConnectedType_ and the
    // transport as locked now, null if it is gone.
    if (const auto receiver = delegate())
        receiver->handlePenMessage(message, penConnectedType_, transport_.lock());
}

void PenCommParser::forwardHoverDot(const Dot& dot, PenConnectingType type, const std::shared_ptr<PenTransport>& controller)
{
    if (const auto receiver = delegate())
        receiver->penHoverDot(dot, type, controller);
}

namespace {

void reportOnMain(ZorPenMessage message, std::weak_ptr<PenCommParser> parser)
{
    // The parser is captured weakly, so a parser destroyed before the main queue runs drops the
    // message with a trace.
    platform::postToMain([message = std::move(message), parser = std::move(parser)] {
        const auto self = parser.lock();
        if (!self) {
            platform::trace("Self is nil... return");
            return;
        }
        self->sendPenMessage(self->penConnectedType(), message);
    });
}

} // namespace

void PenCommParser::sendOfflineNoteListMessage(OfflineNoteList list, std::weak_ptr<PenCommParser> parser)
{
    reportOnMain(ZorPenMessage::offlineDataNoteList(std::move(list)), std::move(parser));
}

void PenCommParser::sendOfflinePageListMessage(OfflinePageList list, std::weak_ptr<PenCommParser> parser)
{
    reportOnMain(ZorPenMessage::offlineDataPageList(std::move(list)), std::move(parser));
}

void PenCommParser::checkDotEnd()
{
    platform::trace("---------- checkDotEnd ----------");
}

std::string PenCommParser::finalpinNumber() const
{
    std::lock_guard lock(stateMutex_);
    return finalpinNumber_;
}

std::optional<float> PenCommParser::protocolVersion() const
{
    std::lock_guard lock(stateMutex_);
    return protocolVersion_;
}

std::optional<PenVersionInfo> PenCommParser::penVersionInfo() const
{
    std::lock_guard lock(stateMutex_);
    return penVersionInfo_;
}

} // namespace quorvel::pen
