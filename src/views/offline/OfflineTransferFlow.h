#pragma once

#include "pen/wire/AnswerRecords.h"
#include "views/offline/NoteInFlight.h"
#include "views/offline/OfflineNoteKey.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::views {

// The requests the transfer sends to a pen; each answers false when the pen is not connected.
class OfflinePenRequests {
public:
    virtual ~OfflinePenRequests() = default;
    virtual bool requestOfflineNoteList(const std::string& mac) = 0;
    virtual bool requestOfflinePageList(const OfflineNoteKey& note) = 0;
    virtual bool requestOfflineData(const OfflineNoteKey& note) = 0;
    virtual bool requestDeleteOfflineData(const OfflineNoteKey& note) = 0;
};

// One row of the sheet's table: a note of the last note list.
struct OfflineNoteRow {
    enum class State { waiting, moving, moved };
    OfflineNoteKey key;
    std::size_t pageCount = 0;  // pages of the first page list of this note; 0 before one arrived
    bool ticked = false;
    State state = State::waiting;
    float percent = 0;  // of the note moving; 100 once moved

    friend bool operator==(const OfflineNoteRow&, const OfflineNoteRow&) = default;
};

// What the sheet shows again after an event.
struct OfflineTransferUpdate {
    bool rows = false;                       // the rows, the select-all switch and the transfer button
    std::optional<std::size_t> progressRow;  // only this row's progress changed
    bool saveFailed = false;                 // a chunk could not be stored: the transfer stopped
    bool penLost = false;                    // the sheet's pen went away: the sheet ended

    static OfflineTransferUpdate ofRows(bool saveFailed = false) { return {true, std::nullopt, saveFailed}; }
    static OfflineTransferUpdate ofProgress(std::size_t row) { return {false, row, false}; }
    static OfflineTransferUpdate ofPenLost() { return {true, std::nullopt, false, true}; }
    friend bool operator==(const OfflineTransferUpdate&, const OfflineTransferUpdate&) = default;
};

// The decisions of the stored-notes sheet: which pens were asked, the notes shown, the ticks, the
// notes to move and the one in flight. Answers come in, requests go out through the port, and each
// event says what changed. Main thread only.
//
// Ticks are kept by note, not by row: building rows changes nothing, and the notes to move are taken
// from the ticks in table order when the transfer starts. A note is deleted from its pen only once
// every chunk of it was stored; the next note is asked for before the finished one is deleted.
class OfflineTransferFlow {
public:
    OfflineTransferFlow(OfflinePenRequests& pens, std::shared_ptr<NoteInFlight> inFlight);

    void setPenMacAddress(std::string mac) { penMacAddress_ = std::move(mac); }
    const std::string& penMacAddress() const { return penMacAddress_; }
    void setConnectedPenMacList(std::vector<std::string> macs) { connectedPenMacList_ = std::move(macs); }
    const std::vector<std::string>& connectedPenMacList() const { return connectedPenMacList_; }

    // Asks each connected pen for its note list; answers of other pens are ignored.
    void requestOfflineNoteLists();
    // A pen's note list replaces the rows; each note's page list is asked for.
    OfflineTransferUpdate noteListReceived(const std::string& mac, const std::vector<pen::OfflineNoteList::Note>& notes);
    OfflineTransferUpdate pageListReceived(const std::string& mac, const pen::OfflinePageList& list);

    OfflineTransferUpdate setTicked(std::size_t row, bool on);
    OfflineTransferUpdate setMoveAll(bool on);
    // Moves the ticked notes one after the other.
    OfflineTransferUpdate transfer();
    OfflineTransferUpdate progressReceived(float percent);
    // A chunk of `note` was handled on the pen's queue: kept (stored) or not, and whether it was the last.
    OfflineTransferUpdate chunkHandled(const OfflineNoteKey& note, bool kept, bool last);
    // A pen's link went down. When it is the sheet's pen, the pen of the notes shown or of the note
    // in flight, the sheet ends: the notes moved so far stay moved, the note in flight stays on the pen.
    OfflineTransferUpdate penDisconnected(const std::string& mac);
    // The sheet ended: nothing more is asked for or stored.
    void end();

    std::vector<OfflineNoteRow> rows() const;
    bool isMoveAllOfflineData() const { return isMoveAllOfflineData_; }
    bool canTransfer() const { return !ended_ && !moving_; }
    const std::optional<OfflineNoteKey>& noteInFlight() const { return moving_; }
    bool ended() const { return ended_; }

private:
    bool asked(const std::string& mac) const;
    bool isMoved(const OfflineNoteKey& note) const { return moved_.contains(note); }
    void tickEveryRow();
    // Asks for the next note still ticked; none left (or its pen gone) ends the transfer.
    void moveNext();
    void stopMoving();

    OfflinePenRequests& pens_;
    const std::shared_ptr<NoteInFlight> inFlight_;
    std::string penMacAddress_;
    std::vector<std::string> connectedPenMacList_;
    std::set<std::string> asked_;

    std::vector<OfflineNoteKey> offlineNoteList_;
    std::map<OfflineNoteKey, std::size_t> pageCounts_;
    std::set<OfflineNoteKey> ticked_;
    std::set<OfflineNoteKey> moved_;
    bool isMoveAllOfflineData_ = false;

    std::deque<OfflineNoteKey> toMove_;
    std::optional<OfflineNoteKey> moving_;
    float percent_ = 0;
    bool ended_ = false;
};

} // namespace quorvel::views
