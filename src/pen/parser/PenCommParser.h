#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Bytes.h"
#include "pen/wire/Cmd.h"
#include "pen/wire/OffLineData.h"
#include "pen/parser/DotFilter.h"
#include "pen/wire/PenFrame.h"
#include "pen/parser/PenLink.h"
#include "pen/parser/PenRequests.h"
#include "pen/parser/PenTransport.h"
#include "pen/parser/ZorPenDataDelegate.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::pen {

// The protocol engine of one connected pen: un-frames its notifications, reads every packet,
// keeps the state of the stroke being written, filters the dots, reports to its delegate and
// builds every request to the pen. Packets are read on the pen's parsing queue; requests may be
// made from any thread.
class PenCommParser final : public FilterProtocol,
                            public PenParserPort,
                            public std::enable_shared_from_this<PenCommParser> {
public:
    static constexpr int SEAL_SECTION_ID = 4;
    static constexpr std::uint32_t UPDATE2_DATA_PACKET_SIZE = 2048;
    // The pens' factory password; the pen defines it.
    static constexpr std::string_view kFactoryPassword = "9471";

    // `programVersion` goes into the version request; `clock` gives the time the set-time request sends
    // (a system clock of the parser's own when none is given); "penSettingRequestFinished" goes to
    // `notifications` (a centre of the parser's own, which nobody observes, when none is given). Both
    // outlive the parser.
    static std::shared_ptr<PenCommParser> create(PenConnectingType type, std::weak_ptr<PenTransport> transport,
                                                 std::string programVersion, const platform::Clock* clock = nullptr,
                                                 platform::NotificationCenter* notifications = nullptr);
    static std::shared_ptr<PenCommParser> create(PenConnectingType type, std::weak_ptr<PenTransport> transport,
                                                 std::string programVersion, const platform::Clock& clock,
                                                 platform::NotificationCenter* notifications = nullptr);

    PenCommParser(PenConnectingType type, std::weak_ptr<PenTransport> transport, std::string programVersion,
                  const platform::Clock* clock, platform::NotificationCenter* notifications);
    PenCommParser(const PenCommParser&) = delete;
    PenCommParser& operator=(const PenCommParser&) = delete;

    PenConnectingType penConnectedType() const { return penConnectedType_; }
    void setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate);

    // One notification's bytes from the transport; each complete packet goes to parsePenDataPacket.
    void deframePenPacketBytes(ByteSpan notification);
    // The dispatcher: one un-framed packet.
    void parsePenDataPacket(ByteSpan packet);

    // Requests. Each builds one packet and hands it to the transport; none waits for the answer.
    void requestVersionInfo(std::string_view macAddress);
    void requestPenSettingInfo();
    void requestComparePasswordSDK2(std::string_view password) override;
    void requestSetPassword(std::string_view newPassword) override;
    void requestChangePassword(std::uint8_t usePassword, std::string_view currentPassword,
                               std::string_view newPassword) override;
    void requestSetPenTime();
    void requestSetPenAutoPowerOffTime(std::uint16_t minutes);
    void requestSetPenCapOff(OnOff value);
    void requestSetPenAutoPowerOn(OnOff value);
    void requestSetPenBeep(OnOff value);
    void requestSetPenHover(OnOff value) override;
    void requestSetPenOfflineSave(OnOff value);
    void requestSetPenLEDColor(LEDColor color);
    void requestSetPenFSRStep(PenSettingStruct::Sensitive step);
    void requestSetPenFSCStep(PenSettingStruct::Sensitive step);
    void requestUsingAllNote();
    void requestUsingNote(const std::vector<requests::NoteEntry>& entries);
    void requestOfflineNoteList() override;
    void requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note) override;
    void requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                            const std::optional<std::vector<std::uint32_t>>& pages = std::nullopt) override;
    void requestOfflineDataAck(std::uint16_t packetId, ErrorCode errorCode, requests::OfflineAckTransOP transOption);
    void requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner,
                                  const std::vector<std::uint32_t>& notes) override;
    // Profile requests, unchecked: a transport checks them first (ProfileOperations.h).
    void createProfile(std::string_view name, const requests::ProfilePassword& password) override;
    void deleteProfile(std::string_view name, const requests::ProfilePassword& password) override;
    void getProfileInfo(std::string_view name) override;
    void writeProfileValue(std::string_view name, const requests::ProfilePassword& password,
                           const requests::ProfileValues& data) override;
    void readProfileValue(std::string_view name, const std::vector<std::string>& keys) override;
    void deleteProfileValue(std::string_view name, const requests::ProfilePassword& password,
                            const std::vector<std::string>& keys) override;

    // Reads one chunk's stroke data into `chunk` and hands it to the delegate; what to acknowledge.
    ErrorCode parseSDK2OfflinePenData(ByteSpan strokeData, OffLineData& chunk);
    // Starts a firmware transfer; the pen then asks for each piece.
    void updateFirmwareFirst(ByteSpan image, std::string_view deviceName, std::string_view firmwareVersion,
                             bool compress) override;
    // Replies to the pen's request for the piece at `offset`.
    void updateFirmwareSecond(std::uint32_t offset, std::uint8_t status);

    // Reports to the delegate, on the caller's thread; nothing happens without a delegate.
    void filteredDot(const Dot& dot) override;
    void sendPenMessage(PenConnectingType type, const ZorPenMessage& message);
    void forwardHoverDot(const Dot& dot, PenConnectingType type, const std::shared_ptr<PenTransport>& controller);
    // These two hop to the main thread first; the parser may be gone by then.
    static void sendOfflineNoteListMessage(OfflineNoteList list, std::weak_ptr<PenCommParser> parser);
    static void sendOfflinePageListMessage(OfflinePageList list, std::weak_ptr<PenCommParser> parser);
    void checkDotEnd();

    // Thread-safe views of the state that requests and answers share with other threads.
    std::string finalpinNumber() const;
    std::optional<float> protocolVersion() const;
    std::optional<PenVersionInfo> penVersionInfo() const;
    float maxForce() const { return maxForce_; } // parsing queue only
    bool needAuthorized() const { return needAuthorized_; } // parsing queue only
    void setCancelOfflineSync(bool cancel) { cancelOfflineSync_ = cancel; }
    bool cancelOfflineSync() const { return cancelOfflineSync_; }
    void setCancelFWUpdate(bool cancel) override { cancelFWUpdate_ = cancel; }
    bool cancelFWUpdate() const { return cancelFWUpdate_; }

private:
    void send(std::string_view title, const Bytes& packet);
    // Profile requests trace their name (and `details`) instead of the connection type.
    void sendProfileRequest(std::string_view title, std::string_view name, const std::optional<Bytes>& packet,
                            const std::function<void()>& details = {});
    std::shared_ptr<ZorPenDataDelegate> delegate() const;

    // Live events.
    void handlePageInfo(ByteSpan payload);
    void handlePenDown(std::int64_t time, PenTipType tip, PenColor color);
    void handlePenUp();
    // Hands the filter the Up copy of the last dot when a stroke is open.
    void endOpenStroke();
    void handleDot(ByteSpan payload);
    void handleCompactDot(CMD cmd);
    void handleHoverDot(ByteSpan payload);
    void handlePowerOff(std::uint8_t reasonByte);
    // Answers.
    void handleVersionInfo(std::uint8_t errorCode, ByteSpan payload);
    void handlePenSetting(ByteSpan payload);
    void handleComparePassword(std::uint8_t errorCode, ByteSpan payload);
    void handleChangePassword(std::uint8_t errorCode, ByteSpan payload);
    void handleSetPenState(std::uint8_t errorCode, ByteSpan payload);
    void handleOfflineNoteList(std::uint8_t errorCode, ByteSpan payload);
    void handleOfflinePageList(std::uint8_t errorCode, ByteSpan payload);
    void handleOfflineDataInfo(std::uint8_t errorCode, ByteSpan payload);
    void handleOfflineChunk(ByteSpan payload);
    void handleDeleteOfflineData(std::uint8_t errorCode, ByteSpan payload);
    void handleFirmwareFirstAnswer(std::uint8_t errorCode, ByteSpan payload);
    void handleFirmwareChunkRequest(ByteSpan payload);
    void handleProfile(std::uint8_t errorCode, ByteSpan payload);

    const PenConnectingType penConnectedType_;
    const std::weak_ptr<PenTransport> transport_;
    const std::string programVersion_;
    const platform::SystemClock systemClock_;
    const platform::Clock& clock_;
    platform::NotificationCenter ownNotifications_;
    platform::NotificationCenter& notifications_;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<ZorPenDataDelegate> penDelegate_;

    // Parsing queue only.
    PenDeframer deframer_;
    DotFilter filter_;
    bool needAuthorized_ = true;
    bool isDown_ = false;
    bool strokeOpen_ = false; // a dot went to the filter since the last Up
    std::optional<Dot> currentDot_;
    std::optional<PageInfo> currentPage_;
    std::int64_t timestamp_ = 0;
    PenTipType penTipType_ = PenTipType::Normal;
    PenColor penTipColor_;
    float maxForce_ = 256.0f;
    std::int64_t offlineTotalDataReceived_ = 0;
    std::int64_t offlineTotalDataSize_ = 0;
    // The stored-note chunk being read, its inflated bytes and its reader, kept across chunks.
    OffLineData offlineChunk_;
    Bytes inflated_;
    OfflineStrokeReader offlineStrokeReader_;

    std::atomic<bool> cancelOfflineSync_{false};
    std::atomic<bool> cancelFWUpdate_{false};
    std::atomic<bool> isZip_{false}; // firmware pieces go out compressed

    // Written by requests on their callers' threads, read by answers on the parsing queue.
    mutable std::mutex stateMutex_;
    std::string finalpinNumber_{kFactoryPassword};
    // Sent, not yet accepted by the pen: committed to finalpinNumber_ when the pen says yes.
    std::optional<std::string> pendingComparePassword_;
    std::optional<std::string> pendingNewPassword_;
    std::optional<float> protocolVersion_;
    std::optional<PenVersionInfo> penVersionInfo_;
    // Replaced whole by a new start; a piece reply holds on to the image it cuts from.
    std::shared_ptr<const Bytes> fwFile_;
};

} // namespace quorvel::pen
