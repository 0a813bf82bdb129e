#pragma once

#include "platform/SerialQueue.h"
#include "recorder/ImportSession.h"
#include "store/DBFunctionForQuorvel.h"

#include <atomic>
#include <memory>
#include <string>

namespace quorvel::recorder {

// Stores one stroke, one transaction each. `last` marks the import's last stroke, which is
// committed durably before the import completes and the device is wiped.
class StrokeWriter {
public:
    virtual ~StrokeWriter() = default;
    virtual bool addStrokeToDB(store::StrokeEntry entry, bool last) = 0;
};

// The store's stroke add on the calling thread's own connection.
class DatabaseStrokeWriter final : public StrokeWriter {
public:
    bool addStrokeToDB(store::StrokeEntry entry, bool last) override;
};

struct SaveCounts {
    int stored = 0;
    int failed = 0;   // the store refused them
    int skipped = 0;  // no dot in their range
};

// The import's last step: stores every read stroke, opaque black and unsynchronised, linked to the
// recording that holds its pen-down, on "stroke_audio_mapping_save_queue". A cancel stops it between
// two strokes; the strokes stored so far stay, and neither the count nor the completion follows.
class SaveStep {
public:
    // `account` is the one whose folder holds the recordings; the writer outlives this object.
    SaveStep(std::shared_ptr<ImportSession> session, StrokeWriter& writer, std::string account);
    ~SaveStep();  // stops between strokes and waits for the one in hand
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
