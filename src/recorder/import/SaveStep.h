#pragma once

#include "platform/SerialQueue.h"
#include "recorder/ImportSession.h"
#include "store/DBFunctionForQuorvel.h"

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorvel::recorder {

// Stores one batch of strokes for an account in one transaction, all or nothing, leaving out those the
// account holds already. `last` marks the import's last batch, which is committed durably before the
// import completes and the device is wiped.
class StrokeWriter {
public:
    virtual ~StrokeWriter() = default;
    virtual store::NewStrokesResult addStrokesToDB(const std::string& account, std::vector<store::StrokeEntry> entries,
                                                   bool last) = 0;
    // How many of the entries the account holds already, by the same key the add skips by; none when
    // the store cannot tell. Writes nothing.
    virtual std::optional<std::size_t> countHeldStrokes(const std::string& account,
                                                        std::span<const store::StrokeEntry> entries) = 0;
};

// The store's stroke add on the calling thread's own connection.
class DatabaseStrokeWriter final : public StrokeWriter {
public:
    store::NewStrokesResult addStrokesToDB(const std::string& account, std::vector<store::StrokeEntry> entries,
                                           bool last) override;
    std::optional<std::size_t> countHeldStrokes(const std::string& account,
                                                std::span<const store::StrokeEntry> entries) override;
};

struct SaveCounts {
    int stored = 0;
    int failed = 0;         // the store refused their batch
    int skipped = 0;        // no dot in their range, and not held by the account
    int alreadyStored = 0;  // the account held them already, with or without their dots here
    std::set<std::string> keysStored;  // pen-data keys with a stroke in the store now
};

// The import's last step: stores every read stroke, opaque black and unsynchronised, linked to the
// recording that holds its pen-down, on "stroke_audio_mapping_save_queue": one transaction per note,
// a note of more than kStrokesPerBatch strokes in several. A stroke the account holds already (same pen,
// page and start time) is not stored again, so importing a kept device a second time adds nothing. A
// stroke without dots is looked up by that key instead: held, it counts as stored before, and a note
// whose strokes are all held so is imported (a wipe cut short between a dot file and its stroke file
// leaves such a stroke file). A cancel stops it between two batches; the batches stored so far stay, and
// neither the count nor the completion follows.
class SaveStep {
public:
    static constexpr std::size_t kStrokesPerBatch = 500;

    // `account` is the one whose folder holds the recordings; the writer outlives this object.
    SaveStep(std::shared_ptr<ImportSession> session, StrokeWriter& writer, std::string account);
    ~SaveStep();  // stops between batches and waits for the one in hand
    SaveStep(const SaveStep&) = delete;
    SaveStep& operator=(const SaveStep&) = delete;

    // Takes the read strokes out of the session and the converted recordings' list; main thread.
    void offlineStorkeAndDotDataSynchronization();

    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    struct Job;
    static void linkStrokesToAudio(Job& job);

    std::shared_ptr<ImportSession> session_;
    StrokeWriter& writer_;
    std::string account_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    platform::SerialQueue queue_{"stroke_audio_mapping_save_queue"};  // last: stops first
};

} // namespace quorvel::recorder
