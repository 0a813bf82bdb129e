/*
 * Runs each job on the serial worker and returns its result to the main queue, guarded by a token
 * whose weak copies expire once the queue is destroyed.
 */
#include "recorder/media/RecordingExportQueue.h"

#include "platform/MainQueue.h"

namespace quorvel::recorder {

RecordingExportQueue::RecordingExportQueue(RecordingExporter& exporter)
    : exporter_(exporter)
{
}

RecordingExportQueue::~RecordingExportQueue()
{
    // The token goes before shutdown, so queued jobs skip their work and results already posted to
    // the main thread are dropped.
    alive_.reset();
    queue_.shutdown();
}

template <typename Result>
void RecordingExportQueue::run(std::function<Result()> work, std::function<void(Result)> done)
{
    queue_.post([work = std::move(work), done = std::move(done), alive = std::weak_ptr<int>(alive_)]() mutable {
        // Checked on the worker: a job whose queue is gone does no work.
        if (alive.expired())
            return;
        // work() runs here on the worker as the capture is built; only its result and done travel
        // to the main thread.
        platform::postToMain([result = work(), done = std::move(done), alive]() mutable {
            // Checked again on the main thread, since the queue may be destroyed while the result
            // waits there.
            if (!alive.expired())
                done(std::move(result));
        });
    });
}

void RecordingExportQueue::readHeader(std::filesystem::path recording, std::function<void(RecordingHeader)> done)
{
    run<RecordingHeader>([recording = std::move(recording)] { return readRecordingHeader(recording); },
                         std::move(done));
}

void RecordingExportQueue::probeDuration(Sources sources, std::function<void(DurationProbe)> done)
{
    run<DurationProbe>([this, sources = std::move(sources)] { return exporter_.probeDuration(sources); },
                       std::move(done));
}

void RecordingExportQueue::exportM4a(Sources sources, std::filesystem::path output,
                                     std::shared_ptr<ExportControl> control, std::function<void(ExportResult)> done)
{
    run<ExportResult>(
        [this, sources = std::move(sources), output = std::move(output), control = std::move(control)] {
            return exporter_.exportM4a(sources, output, *control);
        },
        std::move(done));
}

} // namespace quorvel::recorder
