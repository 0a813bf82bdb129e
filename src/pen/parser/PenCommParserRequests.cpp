// The parser's requests: each traces what it sends, builds its packet and hands it to the pen's
// transport. Passwords are never traced.
#include "pen/parser/PenCommParser.h"

#include "platform/Trace.h"

#include <chrono>

namespace quorvel::pen {
namespace {

// The switch covers the three enumerators. A value outside them, such as one cast from a raw byte,
// is traced as "?".
const char* onOffName(OnOff value)
{
    switch (value) {
    case OnOff::Off: return "Off";
    case OnOff::On: return "On";
    case OnOff::Ignore: return "Ignore";
    }
    return "?";
}

} // namespace

// Every plain request passes through here. An empty title, as the setting toggles pass, skips that
// trace line. Each connection type other than HID is traced as BT.
void PenCommParser::send(std::string_view title, const Bytes& packet)
{
    platform::trace("---------- PenCommParser ----------");
    if (!title.empty())
        platform::trace(title);
    platform::trace("• ConnectedPenType: ", penConnectedType_ == PenConnectingType::HID ? "HID" : "BT");
    // The transport is locked for this send only. If it has gone, the packet is dropped and the
    // caller is not told.
    const std::shared_ptr<PenTransport> transport = transport_.lock();
    if (!transport) {
        platform::trace("No pen transport; request dropped");
        return;
    }
    transport->sendPenPacket(packet);
}

void PenCommParser::requestVersionInfo(std::string_view macAddress)
{
    // The MAC address is only traced. The packet itself carries just the program version given at
    // construction.
    platform::trace("• MacAddress: ", macAddress);
    send("• RequestVersionInfo [0x01]", requests::versionInfo(programVersion_));
}

void PenCommParser::requestPenSettingInfo()
{
    send("• RequestPenSettingInfo [0x04]", requests::penSettingInfo());
}

void PenCommParser::requestComparePasswordSDK2(std::string_view password)
{
    {
        std::lock_guard lock(stateMutex_);
        // The password is stored as pending before sending, so the answer arriving on the parsing
        // queue finds it. A newer compare request overwrites an older pending one, and the
        // password goes into the packet but never into the trace.
        pendingComparePassword_ = std::string(password);
    }
    send("• RequestComparePasswordSDK2 [0x02]", requests::comparePassword(password));
}

void PenCommParser::requestSetPassword(std::string_view newPassword)
{
    platform::trace("• RequestSetPassword");
    // The current PIN comes through finalpinNumber(), which takes its own lock. It is read before
    // requestChangePassword takes stateMutex_, and usePassword is always 1 here.
    requestChangePassword(1, finalpinNumber(), newPassword);
}

void PenCommParser::requestChangePassword(std::uint8_t usePassword, std::string_view currentPassword,
                                          std::string_view newPassword)
{
    {
        std::lock_guard lock(stateMutex_);
        // The new password waits here until handleChangePassword commits it on success or clears
        // it on an error answer.
        pendingNewPassword_ = std::string(newPassword);
    }
    send("• RequestChangePassword [0x03]", requests::changePassword(usePassword, currentPassword, newPassword));
}

void PenCommParser::requestSetPenTime()
{
    // The time is sent as whole milliseconds since the injected clock's epoch. A clock standing
    // 1.5 s past its epoch sends 1500.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch());
    send("• SetPenSetting - requestSetPenTime [0x05]", requests::setPenTime(now.count()));
}

void PenCommParser::requestSetPenAutoPowerOffTime(std::uint16_t minutes)
{
    platform::trace("• AutoPowerOffTime: ", minutes, " minute");
    send("• SetPenSetting - requestSetPenAutoPowerOffTime [0x05]",
         requests::setPenAutoPowerOffTime(minutes));
}

void PenCommParser::requestSetPenCapOff(OnOff value)
{
    platform::trace("• Set PenCap: ", onOffName(value));
    send("• SetPenSetting - requestSetPenCapOff [0x05]", requests::setPenOnOff(PenSetupType::PenCapOff, value));
}

void PenCommParser::requestSetPenAutoPowerOn(OnOff value)
{
    platform::trace("• Set AutoPowerOn: ", onOffName(value));
    send("• SetPenSetting - requestSetPenAutoPowerOn [0x05]", requests::setPenOnOff(PenSetupType::AutoPowerOn, value));
}

void PenCommParser::requestSetPenBeep(OnOff value)
{
    platform::trace("• Set PenBeep: ", onOffName(value));
    // With an empty title, only the header and the connection type are traced before the OnOff
    // line above.
    send({}, requests::setPenOnOff(PenSetupType::BeepOnOff, value));
}

void PenCommParser::requestSetPenHover(OnOff value)
{
    platform::trace("• Set PenHover: ", onOffName(value));
    send({}, requests::setPenOnOff(PenSetupType::HoverOnOff, value));
}

void PenCommParser::requestSetPenOfflineSave(OnOff value)
{
    platform::trace("• Set PenOfflineSave: ", onOffName(value));
    send({}, requests::setPenOnOff(PenSetupType::OfflineSave, value));
}

void PenCommParser::requestSetPenLEDColor(LEDColor color)
{
    platform::trace("• Set LEDColor: ", rawValue(color));
    send({}, requests::setPenLEDColor(color));
}

void PenCommParser::requestSetPenFSRStep(PenSettingStruct::Sensitive step)
{
    platform::trace("• Set PenFSRStep: ", static_cast<int>(step));
    send({}, requests::setPenSensitivityStep(PenSetupType::FSRStep, step));
}

void PenCommParser::requestSetPenFSCStep(PenSettingStruct::Sensitive step)
{
    platform::trace("• Set PenFSCStep: ", static_cast<int>(step));
    send({}, requests::setPenSensitivityStep(PenSetupType::FSCStep, step));
}

void PenCommParser::requestUsingAllNote()
{
    send("• RequestUsingAllNote [0x11]", requests::usingAllNote());
}

void PenCommParser::requestUsingNote(const std::vector<requests::NoteEntry>& entries)
{
    platform::trace("• NoteList: ", entries.size(), "entries");
    // The builder returns nullopt when the list has more than kMaxUsingNoteEntries entries.
    // Nothing is sent then.
    const auto packet = requests::usingNote(entries);
    if (!packet) {
        platform::trace("Note list over", requests::kMaxUsingNoteEntries, "entries; request dropped");
        return;
    }
    send("• RequestUsingNote [0x11]", *packet);
}

void PenCommParser::requestOfflineNoteList()
{
    send("• RequestOfflineNoteList [0x21]", requests::offlineNoteList());
}

void PenCommParser::requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note)
{
    platform::trace("• OfflinePageList: ", static_cast<int>(section), owner, note);
    send("• RequestOfflinePageList [0x22]", requests::offlinePageList(section, owner, note));
}

void PenCommParser::requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                                       const std::optional<std::vector<std::uint32_t>>& pages)
{
    // A missing page list is traced as 0 pages. The builder still gets the optional itself, so
    // nullopt and an empty list stay distinct.
    platform::trace("• OfflineData: ", static_cast<int>(section), owner, note, pages ? pages->size() : 0, "pages");
    const auto packet = requests::offlineData(section, owner, note, pages);
    if (!packet) {
        platform::trace("Page list over", requests::kMaxOfflineDataPages, "pages; request dropped");
        return;
    }
    send("• RequestOfflineData [0x23]", *packet);
}

void PenCommParser::requestOfflineDataAck(std::uint16_t packetId, ErrorCode errorCode,
                                          requests::OfflineAckTransOP transOption)
{
    // The ack echoes the chunk's packet id along with the error code and transfer option it is
    // given.
    platform::trace("• [OfflineDataAck] packetId: ", packetId, ", errorCode: ", static_cast<int>(rawValue(errorCode)),
                    ", transOption: ", static_cast<int>(transOption));
    send("• RequestOfflineDataAck [0xA4]", requests::offlineDataAck(packetId, errorCode, transOption));
}

void PenCommParser::requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner,
                                             const std::vector<std::uint32_t>& notes)
{
    platform::trace("• [DeleteOfflineData] section: ", static_cast<int>(section), ", owner: ", owner,
                    ", noteList: ", notes.size(), "notes");
    // The builder refuses more than kMaxDeletedNotes notes. Such a request is traced and dropped.
    const auto packet = requests::deleteOfflineData(section, owner, notes);
    if (!packet) {
        platform::trace("Note list over", requests::kMaxDeletedNotes, "notes; request dropped");
        return;
    }
    send("• RequestDeleteOfflineData [0x25]", *packet);
}

} // namespace quorvel::pen
