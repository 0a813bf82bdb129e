/*
 * Holds the stored-notes sheet's state and turns pen answers and user actions into requests and
 * redraw hints. Note and page lists are accepted only from pens asked in requestOfflineNoteLists.
 * The transfer takes the ticked notes into a queue and moves them one at a time. Each note is
 * published to NoteInFlight before its data is requested. chunkHandled either advances to the next
 * note or stops on a store failure. Once ended_ is set by end() or a lost pen, every event returns
 * an empty update.
 */
#include "views/offline/OfflineTransferFlow.h"

#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::views {

using platform::trace;

OfflineTransferFlow::OfflineTransferFlow(OfflinePenRequests& pens, std::shared_ptr<NoteInFlight> inFlight)
    : pens_(pens), inFlight_(std::move(inFlight))
{
}

void OfflineTransferFlow::requestOfflineNoteLists()
{
    // Only pens that answered true are recorded; a pen that is not in connectedPenMacList_ is
    // never asked, so its lists are dropped.
    for (const std::string& mac : connectedPenMacList_) {
        if (pens_.requestOfflineNoteList(mac))
            asked_.insert(mac);
        else
            trace("requestOfflineNoteLists: no connected pen", mac);
    }
}

bool OfflineTransferFlow::asked(const std::string& mac) const
{
    // One gate serves both list handlers: after the sheet ended, even an asked pen is ignored.
    if (ended_ || !asked_.contains(mac)) {
        trace("Offline list of a pen not asked (or after the sheet ended) ignored:", mac);
        return false;
    }
    return true;
}

OfflineTransferUpdate OfflineTransferFlow::noteListReceived(const std::string& mac,
                                                            const std::vector<pen::OfflineNoteList::Note>& notes)
{
    if (!asked(mac))
        return {};
    // A list replaces the rows instead of merging: if pen A and then pen B answer, only B's notes
    // are shown.
    offlineNoteList_.clear();
    for (const auto& note : notes)
        offlineNoteList_.push_back({mac, note.section, note.owner, note.note});
    // Ticks of notes no longer shown go with their rows.
    std::erase_if(ticked_, [&](const OfflineNoteKey& key) {
        return std::find(offlineNoteList_.begin(), offlineNoteList_.end(), key) == offlineNoteList_.end();
    });
    // With move-all on, newly listed notes are ticked too; moved notes stay unticked.
    if (isMoveAllOfflineData_)
        tickEveryRow();
    // Each note's page list is asked for; a false answer here is ignored and the row just keeps a
    // page count of 0.
    for (const OfflineNoteKey& key : offlineNoteList_)
        pens_.requestOfflinePageList(key);
    return OfflineTransferUpdate::ofRows();
}

OfflineTransferUpdate OfflineTransferFlow::pageListReceived(const std::string& mac, const pen::OfflinePageList& list)
{
    // The page count is keyed by the answering pen's MAC together with the list's own section,
    // owner and note.
    if (!asked(mac))
        return {};
    // The first page list of a note counts.
    pageCounts_.try_emplace({mac, list.section, list.owner, list.note}, list.page.size());
    return OfflineTransferUpdate::ofRows();
}

OfflineTransferUpdate OfflineTransferFlow::setTicked(std::size_t row, bool on)
{
    // Out-of-range rows are ignored, as can happen after a new list shortened the table.
    if (ended_ || row >= offlineNoteList_.size())
        return {};
    const OfflineNoteKey& key = offlineNoteList_[row];
    // A moved note's tick cannot change.
    if (isMoved(key))
        return {};
    if (on) {
        ticked_.insert(key);
    } else {
        ticked_.erase(key);
        // Unticking any row turns move-all off, but ticking every row by hand does not turn it on.
        isMoveAllOfflineData_ = false;
    }
    return OfflineTransferUpdate::ofRows();
}

OfflineTransferUpdate OfflineTransferFlow::setMoveAll(bool on)
{
    if (ended_)
        return {};
    // Turning move-all off clears every tick, not only those it set.
    isMoveAllOfflineData_ = on;
    if (on)
        tickEveryRow();
    else
        ticked_.clear();
    return OfflineTransferUpdate::ofRows();
}

void OfflineTransferFlow::tickEveryRow()
{
    for (const OfflineNoteKey& key : offlineNoteList_)
        if (!isMoved(key))
            ticked_.insert(key);
}

OfflineTransferUpdate OfflineTransferFlow::transfer()
{
    if (!canTransfer())
        return {};
    // The queue follows table order and skips moved notes.
    toMove_.clear();
    for (const OfflineNoteKey& key : offlineNoteList_)
        if (ticked_.contains(key) && !isMoved(key))
            toMove_.push_back(key);
    // With nothing ticked, moveNext stops at once and the rows are still redrawn.
    moveNext();
    return OfflineTransferUpdate::ofRows();
}

void OfflineTransferFlow::moveNext()
{
    // A note unticked after the transfer started is left where it is.
    while (!toMove_.empty() && !ticked_.contains(toMove_.front()))
        toMove_.pop_front();
    if (toMove_.empty()) {
        trace("all offline data moved");
        stopMoving();
        return;
    }
    moving_ = toMove_.front();
    toMove_.pop_front();
    // Progress restarts for each note.
    percent_ = 0;
    // Before the request: the pen's first chunk may come at once.
    inFlight_->set(moving_);
    // If the pen is gone, the whole queue is dropped; the notes left in it stay ticked.
    if (!pens_.requestOfflineData(*moving_)) {
        trace("transferNextOfflineData: no connected pen", moving_->mac);
        stopMoving();
    }
}

void OfflineTransferFlow::stopMoving()
{
    // Clearing the note in flight makes admit reject any chunk that is still arriving.
    inFlight_->set(std::nullopt);
    moving_.reset();
    toMove_.clear();
    percent_ = 0;
}

OfflineTransferUpdate OfflineTransferFlow::progressReceived(float percent)
{
    if (ended_ || !moving_)
        return {};
    // Out-of-range reports are clamped: for example, 120 becomes 100 and -5 becomes 0.
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    const auto row = std::find(offlineNoteList_.begin(), offlineNoteList_.end(), *moving_);
    // The moving note may have left the table after a newer list, so there is no row to redraw.
    if (row == offlineNoteList_.end())
        return {};
    return OfflineTransferUpdate::ofProgress(static_cast<std::size_t>(row - offlineNoteList_.begin()));
}

OfflineTransferUpdate OfflineTransferFlow::chunkHandled(const OfflineNoteKey& note, bool kept, bool last)
{
    // Comparing with the optional also rejects reports that arrive while nothing is moving.
    if (ended_ || moving_ != note)
        return {};  // a late report of a note that was stopped
    if (!kept) {
        trace("A chunk of note", note.note, "was not stored: the transfer stops and the pen keeps the note");
        stopMoving();
        // Nothing is deleted from the pen, and the note stays ticked for another try.
        return OfflineTransferUpdate::ofRows(true);
    }
    // Between chunks there is nothing to redraw.
    if (!last)
        return {};
    moved_.insert(note);
    ticked_.erase(note);
    // moveNext has already pointed NoteInFlight at the next note before the delete request for the
    // finished note goes out.
    moveNext();
    if (!pens_.requestDeleteOfflineData(note))
        trace("requestDeleteOfflineData: no connected pen", note.mac);
    return OfflineTransferUpdate::ofRows();
}

OfflineTransferUpdate OfflineTransferFlow::penDisconnected(const std::string& mac)
{
    const bool showsThatPen = std::any_of(offlineNoteList_.begin(), offlineNoteList_.end(),
                                          [&](const OfflineNoteKey& key) { return key.mac == mac; });
    // For example, if pen A's notes are shown and pen B disconnects with nothing moving and is not
    // the sheet's pen, the event is ignored.
    if (ended_ || (mac != penMacAddress_ && !showsThatPen && !(moving_ && moving_->mac == mac)))
        return {};
    trace("The pen of the stored-notes sheet went away:", mac, moving_ ? "the note in flight stays on it" : "");
    // Ending also clears the queue and the note in flight, so later chunks are refused.
    end();
    return OfflineTransferUpdate::ofPenLost();
}

void OfflineTransferFlow::end()
{
    ended_ = true;
    stopMoving();
}

std::vector<OfflineNoteRow> OfflineTransferFlow::rows() const
{
    std::vector<OfflineNoteRow> rows;
    rows.reserve(offlineNoteList_.size());
    for (const OfflineNoteKey& key : offlineNoteList_) {
        OfflineNoteRow row{key};
        if (const auto count = pageCounts_.find(key); count != pageCounts_.end())
            row.pageCount = count->second;
        row.ticked = ticked_.contains(key);
        // Moved takes precedence over moving, and a waiting row keeps a percent of 0.
        if (isMoved(key)) {
            row.state = OfflineNoteRow::State::moved;
            row.percent = 100;
        } else if (moving_ == key) {
            row.state = OfflineNoteRow::State::moving;
            row.percent = percent_;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quorvel::views
