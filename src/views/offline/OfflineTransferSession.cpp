/*
 * Connects the pen hub to the transfer flow for one sheet. start() installs the hub's closures and
 * then asks for the note lists. Note, page, loss and progress answers are posted to the main
 * thread and passed to flow_, whose updates go to the display. Data chunks are stored right on the
 * parsing queue, with NoteInFlight choosing the note. Each chunk's outcome is posted back as
 * chunkHandled. The closures hold the session only weakly, so a destroyed session makes its queued
 * tasks do nothing.
 */
#include "views/offline/OfflineTransferSession.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Trace.h"

namespace quorvel::views {
namespace {

using platform::trace;

// The chunk closure's body, on the pen's parsing queue.
bool keepChunk(const pen::OffLineData& chunk, const std::string& mac, NoteInFlight& inFlight,
               const OfflineChunkStore& store, const std::weak_ptr<OfflineTransferSession>& session)
{
    trace("offline data chunk of", mac, "with", chunk.strokeArray.size(), "strokes");
    // A chunk is kept only when this pen has a note in flight and no earlier chunk of that note
    // failed.
    const std::optional<OfflineNoteKey> note = inFlight.admit(mac);
    if (!note) {
        trace("No note in flight for this pen: the chunk is not kept");
        return false;
    }
    // An empty store function counts as a failed store.
    const bool kept = store && store(chunk, *note);
    // Raising the flag makes admit refuse the note's later chunks before the main thread has
    // stopped the transfer.
    if (!kept)
        inFlight.failed(*note);
    const bool last = chunk.trasPosition == pen::OfflineTransPosition::End;
    // The main-thread task checks that the session is still alive; chunkHandled there ignores
    // reports for a note that is no longer moving.
    auto report = [session, note = *note, kept, last] {
        platform::postToMain([session, note, kept, last] {
            if (const auto alive = session.lock())
                alive->chunkHandled(note, kept, last);
        });
    };
    // Once the parser has answered the pen: the request for the next note must not overtake the
    // acknowledgement of this chunk.
    if (platform::SerialQueue* parsing = platform::SerialQueue::current(); !parsing || !parsing->post(report))
        report();
    // The hub's data closure returns this value as its answer for the chunk.
    return kept;
}

} // namespace

std::shared_ptr<OfflineTransferSession> OfflineTransferSession::create(std::shared_ptr<pen::ZorPenHelper> hub,
                                                                       OfflineChunkStore store,
                                                                       OfflineTransferDisplay& display)
{
    // create is how a session gets owned by a shared_ptr, which installClosures needs for
    // weak_from_this.
    return std::make_shared<OfflineTransferSession>(Token{}, std::move(hub), std::move(store), display);
}

OfflineTransferSession::OfflineTransferSession(Token, std::shared_ptr<pen::ZorPenHelper> hub, OfflineChunkStore store,
                                               OfflineTransferDisplay& display)
    : hub_(std::move(hub)), store_(std::move(store)), display_(&display)
{
}

void OfflineTransferSession::start()
{
    // The closures are installed before any list is requested, so that an early answer is not
    // lost.
    installClosures();
    flow_.requestOfflineNoteLists();
}

void OfflineTransferSession::end()
{
    flow_.end();
    // Without a display, show draws nothing. The hub keeps its closures, but the ended flow
    // ignores whatever they deliver.
    display_ = nullptr;
}

void OfflineTransferSession::installClosures()
{
    const std::weak_ptr<OfflineTransferSession> weak = weak_from_this();
    hub_->offlinenoteDelegate.set([weak](const pen::OfflineNoteList& list, const std::string& mac) {
        // Notes and MAC are copied into the task, because the hub's list is gone by the time the
        // main thread runs it.
        platform::postToMain([weak, notes = list.notes, mac] {
            if (const auto session = weak.lock())
                session->noteListReceived(mac, notes);
        });
    });
    hub_->offlinepageDelegate.set([weak](const pen::OfflinePageList& list, const std::string& mac) {
        platform::postToMain([weak, list, mac] {
            if (const auto session = weak.lock())
                session->pageListReceived(mac, list);
        });
    });
    // This closure does not post to the main thread. It stores on the parsing queue with its own
    // copies of inFlight and the store function, so the hub's answer for the chunk can depend on
    // the store.
    hub_->offlinedataDelegate.set(
        [weak, inFlight = inFlight_, store = store_](const pen::OffLineData& chunk, const std::string& mac) {
            return keepChunk(chunk, mac, *inFlight, store, weak);
        });
    hub_->penLostDelegate.set([weak](const std::string& mac) {
        platform::postToMain([weak, mac] {
            if (const auto session = weak.lock())
                session->penDisconnected(mac);
        });
    });
    hub_->offlinestatusDelegate.set([weak](float percent) {
        trace("offline data progress", percent);
        platform::postToMain([weak, percent] {
            if (const auto session = weak.lock())
                session->progressReceived(percent);
        });
    });
}

void OfflineTransferSession::noteListReceived(const std::string& mac,
                                              const std::vector<pen::OfflineNoteList::Note>& notes)
{
    show(flow_.noteListReceived(mac, notes));
}

void OfflineTransferSession::pageListReceived(const std::string& mac, const pen::OfflinePageList& list)
{
    show(flow_.pageListReceived(mac, list));
}

void OfflineTransferSession::show(const OfflineTransferUpdate& update)
{
    // An empty update means nothing changed, so the display is not called.
    if (display_ && update != OfflineTransferUpdate{})
        display_->showUpdate(update);
}

std::shared_ptr<pen::PenParserPort> OfflineTransferSession::parserOf(const std::string& mac) const
{
    const auto pen = hub_->penForMacAddress(mac);
    // No pen for the MAC gives a null parser, and each request below answers false.
    return pen ? pen->parser : nullptr;
}

bool OfflineTransferSession::requestOfflineNoteList(const std::string& mac)
{
    const auto parser = parserOf(mac);
    if (parser)
        parser->requestOfflineNoteList();
    return parser != nullptr;
}

bool OfflineTransferSession::requestOfflinePageList(const OfflineNoteKey& note)
{
    const auto parser = parserOf(note.mac);
    if (parser)
        parser->requestOfflinePageList(note.section, note.owner, note.note);
    return parser != nullptr;
}

bool OfflineTransferSession::requestOfflineData(const OfflineNoteKey& note)
{
    const auto parser = parserOf(note.mac);
    if (parser)
        parser->requestOfflineData(note.section, note.owner, note.note, std::nullopt);
    return parser != nullptr;
}

bool OfflineTransferSession::requestDeleteOfflineData(const OfflineNoteKey& note)
{
    const auto parser = parserOf(note.mac);
    if (parser)
        parser->requestDeleteOfflineData(note.section, note.owner, {note.note});
    // The delete request takes a list of note numbers; one is sent per finished note.
    return parser != nullptr;
}

} // namespace quorvel::views
