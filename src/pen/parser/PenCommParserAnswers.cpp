// The parser's handling of the pen's answers to version, settings, password, setting and note-list
// requests, and of the stored-note lists, deletions and profile answers.
#include "pen/parser/PenCommParser.h"

#include "platform/Trace.h"

#include <charconv>
#include <utility>

namespace quorvel::pen {
namespace {

// Maps the pen's answer byte to the word traced beside it: zero reads as "Success", and every
// other value reads as "Fail".
const char* outcome(std::uint8_t errorCode) { return errorCode == 0 ? "Success" : "Fail"; }

// The protocol version text as a number: digits with at most one point, nothing else.
std::optional<float> protocolNumber(const std::string& text)
{
    // The character check comes first so from_chars never accepts signs, exponents, spaces or
    // letters. "2.16" passes it, while "" and "v2" give nullopt here.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text. For "1.2.3", from_chars stops at the second point, so
    // end falls short and the result is nullopt.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// A failed or unreadable version answer returns early. The stored version stays as it was and no
// settings request follows.
void PenCommParser::handleVersionInfo(std::uint8_t errorCode, ByteSpan payload)
{
    if (errorCode != 0) {
        platform::trace("Fail", cmdName(CMD::RES_VERSION_INFO));
        return;
    }
    const PenVersionInfo info = PenVersionInfo::read(payload);
    if (!info.isValid)
        return;
    {
        // Both fields are written under one lock, so readers of protocolVersion() and
        // penVersionInfo() on other threads see them change together. A protocol text that is not
        // a plain number stores nullopt, yet the info itself is still kept.
        std::lock_guard lock(stateMutex_);
        protocolVersion_ = protocolNumber(info.protocolVer);
        penVersionInfo_ = info;
    }
    // The settings request follows every accepted version answer. It is made after the lock is
    // released.
    requestPenSettingInfo();
    platform::trace("parsePenDataPacket(_:)", " penInfo: ", info.deviceName, info.firmwareVersion, info.protocolVer);
}

void PenCommParser::handleComparePassword(std::uint8_t errorCode, ByteSpan payload)
{
    if (errorCode != 0) {
        platform::trace("Fail", cmdName(CMD::RES_COMPARE_PWD));
        return;
    }
    const PenPasswordStruct answer = PenPasswordStruct::read(payload);
    if (!answer.isValid)
        return;
    platform::trace("RES_COMPARE_PWD", static_cast<int>(answer.status), static_cast<int>(answer.retryCount),
                    static_cast<int>(answer.resetCount));
    // On Success the pending password becomes the final PIN. Any other status discards it, and the
    // delegate gets a password request carrying the status and the retry and reset counts.
    if (answer.status == PasswordStatus::Success) {
        {
            std::lock_guard lock(stateMutex_);
            // The PIN is committed only if a compare request left one pending. std::exchange
            // empties the slot, so a repeated Success answer cannot commit it again, and with
            // nothing pending the old PIN stays.
            if (pendingComparePassword_)
                finalpinNumber_ = *std::exchange(pendingComparePassword_, std::nullopt);
        }
        // The message goes out before needAuthorized_ is cleared. A delegate that reads
        // needAuthorized() while handling it still sees true.
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::PEN_AUTHORIZED));
        needAuthorized_ = false;
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        // A rejected attempt drops its password, so a later Success cannot commit it.
        pendingComparePassword_.reset();
    }
    sendPenMessage(penConnectedType_, ZorPenMessage::penPasswordRequest(answer));
}

void PenCommParser::handleChangePassword(std::uint8_t errorCode, ByteSpan payload)
{
    // The counts are read before the error code so that both the failure and success messages
    // carry them. An unreadable payload returns before either branch and leaves any pending new
    // password in place.
    const PenPasswordChangeStruct counts = PenPasswordChangeStruct::read(payload);
    if (!counts.isValid)
        return;
    platform::trace("RES_CHANGE_PWD", static_cast<int>(counts.retryCount), static_cast<int>(counts.resetCount));
    if (errorCode != 0) {
        {
            std::lock_guard lock(stateMutex_);
            pendingNewPassword_.reset();
        }
        sendPenMessage(penConnectedType_, ZorPenMessage::passwordSetupFailure(counts));
        return;
    }
    // The accepted PIN is copied out under the lock because requestComparePasswordSDK2 takes
    // stateMutex_ itself. Calling it while holding this non-recursive mutex would deadlock.
    std::string accepted;
    {
        std::lock_guard lock(stateMutex_);
        if (pendingNewPassword_)
            finalpinNumber_ = *std::exchange(pendingNewPassword_, std::nullopt);
        accepted = finalpinNumber_;
    }
    sendPenMessage(penConnectedType_, ZorPenMessage::passwordSetupSuccess(counts));
    // After a successful change the parser at once authenticates with the accepted PIN. The pen's
    // answer then goes through handleComparePassword.
    requestComparePasswordSDK2(accepted);
}

void PenCommParser::handleSetPenState(std::uint8_t errorCode, ByteSpan payload)
{
    // The error byte maps as 0 to Success, 2 to NoPermission and anything else to Fail, so 1 gives
    // Fail. A failure is reported without reading the payload's setup type.
    const ErrorCode code = errorCode == 0 ? ErrorCode::Success : errorCode == 2 ? ErrorCode::NoPermission : ErrorCode::Fail;
    if (code != ErrorCode::Success) {
        platform::trace("Fail", cmdName(CMD::RES_SET_PEN_STATE));
        sendPenMessage(penConnectedType_, ZorPenMessage::penSetupFailure(code));
        return;
    }
    // A successful answer with an empty payload reports nothing to the delegate.
    if (payload.empty())
        return;
    // The first byte names the setting. An unknown raw value is still reported, as NotDefine,
    // rather than dropped.
    const PenSetupType type = penSetupTypeFromRaw(payload[0]).value_or(PenSetupType::NotDefine);
    platform::trace("RES_SET_PEN_STATE", static_cast<int>(rawValue(type)));
    sendPenMessage(penConnectedType_, ZorPenMessage::penSetupSuccess(type));
}

void PenCommParser::handleOfflineNoteList(std::uint8_t errorCode, ByteSpan payload)
{
    platform::trace("Res1 offline note list error code : ", static_cast<int>(errorCode), ", ", outcome(errorCode));
    if (errorCode != 0)
        return;
    OfflineNoteList list = OfflineNoteList::read(payload);
    // weak_from_this is empty unless a shared_ptr owns the parser, as create arranges. The list
    // then hops to the main thread, where the parser may already be gone.
    if (list.isValid)
        sendOfflineNoteListMessage(std::move(list), weak_from_this());
}

void PenCommParser::handleOfflinePageList(std::uint8_t errorCode, ByteSpan payload)
{
    platform::trace("Res2 offline page list error code : ", static_cast<int>(errorCode), ", ", outcome(errorCode));
    if (errorCode != 0)
        return;
    OfflinePageList list = OfflinePageList::read(payload);
    if (list.isValid)
        sendOfflinePageListMessage(std::move(list), weak_from_this());
}

// An error or a short payload sends OFFLINE_DATA_SEND_FAILURE and leaves the transfer counters
// untouched.
void PenCommParser::handleOfflineDataInfo(std::uint8_t errorCode, ByteSpan payload)
{
    platform::trace("Res1 offline data info error code : ", static_cast<int>(errorCode), ", ", outcome(errorCode));
    if (errorCode != 0) {
        platform::trace("OfflineFileStatus fail");
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::OFFLINE_DATA_SEND_FAILURE));
        return;
    }
    const OfflineInfo info = OfflineInfo::read(payload);
    if (!info.isValid) {
        platform::trace("packet Length Error: ", cmdName(CMD::RES1_OFFLINE_DATA_INFO));
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::OFFLINE_DATA_SEND_FAILURE));
        return;
    }
    // The received counter restarts at zero and the announced total is kept, so that progress can
    // be measured across the chunks that follow.
    offlineTotalDataReceived_ = 0;
    offlineTotalDataSize_ = info.dataSize;
    sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::OFFLINE_DATA_SEND_START));
    platform::trace("Res1 offline data info:", info.strokeCount, info.dataSize, static_cast<int>(info.isZip));
}

void PenCommParser::handleDeleteOfflineData(std::uint8_t errorCode, ByteSpan payload)
{
    platform::trace("Res delete offline data error code : ", static_cast<int>(errorCode), ", ", outcome(errorCode));
    if (errorCode != 0 || payload.empty())
        return;
    // The first byte counts the note ids, each a four-byte little-endian value after it. A count
    // of 2 needs at least 9 bytes, so an 8-byte payload is ignored whole. The emptiness check
    // above keeps size() - 1 from wrapping.
    const std::size_t count = payload[0];
    if (payload.size() - 1 < count * 4)
        return;
    for (std::size_t i = 0; i < count; ++i)
        platform::trace("note Id deleted ", readUInt32LE(payload, 1 + i * 4));
}

// A profile error is only traced and reaches no delegate. A valid profile answer is moved into the
// message.
void PenCommParser::handleProfile(std::uint8_t errorCode, ByteSpan payload)
{
    if (errorCode != 0) {
        platform::trace("Error", static_cast<int>(errorCode));
        return;
    }
    ProfileStruct profile = ProfileStruct::read(payload);
    if (profile.isValid)
        sendPenMessage(penConnectedType_, ZorPenMessage::penProfile(std::move(profile)));
}

} // namespace quorvel::pen
