#pragma once

#include "views/offline/NoteInFlight.h"
#include "views/offline/OfflineTransferFlow.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::pen {
class PenParserPort;
class ZorPenHelper;
struct OffLineData;
}

namespace quorvel::views {

// Where the stored-notes sheet shows what changed; main thread.
class OfflineTransferDisplay {
public:
    virtual ~OfflineTransferDisplay() = default;
    virtual void showUpdate(const OfflineTransferUpdate& update) = 0;
};

// Stores the strokes of one chunk as strokes of `note`, all or nothing; answers whether they are
// stored. Runs on the pen's parsing queue and holds nothing beyond the call.
using OfflineChunkStore = std::function<bool(const pen::OffLineData& chunk, const OfflineNoteKey& note)>;

// One stored-notes transfer between the pen hub and the sheet: installs the hub's four offline
// closures and its lost-pen closure, sends the flow's requests through the hub's pens and brings
// every answer onto the main thread. Chunks are stored on the pen's parsing queue before the pen is
// told they arrived; only whether they were kept goes on to the main thread.
class OfflineTransferSession final : public std::enable_shared_from_this<OfflineTransferSession>,
                                     private OfflinePenRequests {
    struct Token {};

public:
    static std::shared_ptr<OfflineTransferSession> create(std::shared_ptr<pen::ZorPenHelper> hub,
                                                          OfflineChunkStore store, OfflineTransferDisplay& display);
    OfflineTransferSession(Token, std::shared_ptr<pen::ZorPenHelper> hub, OfflineChunkStore store,
                           OfflineTransferDisplay& display);

    const OfflineTransferFlow& flow() const { return flow_; }
    void setPenMacAddress(std::string mac) { flow_.setPenMacAddress(std::move(mac)); }
    void setConnectedPenMacList(std::vector<std::string> macs) { flow_.setConnectedPenMacList(std::move(macs)); }

    // The closures first, then the note-list requests: a pen may answer at once.
    void start();
    // The sheet ended; its closures stay installed and keep nothing from now on.
    void end();

    // The user's actions.
    void setTicked(std::size_t row, bool on) { show(flow_.setTicked(row, on)); }
    void setMoveAll(bool on) { show(flow_.setMoveAll(on)); }
    void transfer() { show(flow_.transfer()); }

    // The pens' answers, on the main thread.
    void noteListReceived(const std::string& mac, const std::vector<pen::OfflineNoteList::Note>& notes);
    void pageListReceived(const std::string& mac, const pen::OfflinePageList& list);
    void progressReceived(float percent) { show(flow_.progressReceived(percent)); }
    void chunkHandled(const OfflineNoteKey& note, bool kept, bool last) { show(flow_.chunkHandled(note, kept, last)); }
    void penDisconnected(const std::string& mac) { show(flow_.penDisconnected(mac)); }

private:
    void installClosures();
    void show(const OfflineTransferUpdate& update);
    std::shared_ptr<pen::PenParserPort> parserOf(const std::string& mac) const;

    bool requestOfflineNoteList(const std::string& mac) override;
    bool requestOfflinePageList(const OfflineNoteKey& note) override;
    bool requestOfflineData(const OfflineNoteKey& note) override;
    bool requestDeleteOfflineData(const OfflineNoteKey& note) override;

    const std::shared_ptr<pen::ZorPenHelper> hub_;
    const OfflineChunkStore store_;
    OfflineTransferDisplay* display_;
    const std::shared_ptr<NoteInFlight> inFlight_ = std::make_shared<NoteInFlight>();
    OfflineTransferFlow flow_{*this, inFlight_};
};

} // namespace quorvel::views
