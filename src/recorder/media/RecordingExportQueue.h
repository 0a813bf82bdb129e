#pragma once

#include "platform/SerialQueue.h"
#include "recorder/device/RecordingHeader.h"
#include "recorder/media/RecordingExporter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel::recorder {

// The one worker of the recordings: header reads, duration probes and exports run on it one at a
// time, and each result comes back to the main thread as a value. Results that arrive after this
// queue is gone are dropped. Destruction waits for the job in hand: cancel a running export first.
class RecordingExportQueue {
public:
    explicit RecordingExportQueue(RecordingExporter& exporter);
    ~RecordingExportQueue();
    RecordingExportQueue(const RecordingExportQueue&) = delete;
    RecordingExportQueue& operator=(const RecordingExportQueue&) = delete;

    using Sources = std::vector<std::filesystem::path>;

    void readHeader(std::filesystem::path recording, std::function<void(RecordingHeader)> done);
    void probeDuration(Sources sources, std::function<void(DurationProbe)> done);
    void exportM4a(Sources sources, std::filesystem::path output, std::shared_ptr<ExportControl> control,
                   std::function<void(ExportResult)> done);

    // Blocks until every job posted so far has run (its result may still wait on the main queue).
    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done);

    RecordingExporter& exporter_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    platform::SerialQueue queue_{"recording_export_queue"};
};

} // namespace quorvel::recorder
