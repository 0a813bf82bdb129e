#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::recorder {

// Why an export or a probe failed: the errno behind it (0 when the failure carries none, as a
// decoder's or encoder's own refusal does) and a text for the trace.
struct ExportFailure {
    int error = 0;
    std::string message;
};

// The code the retry alert shows: a vanished or failing device ("250"), a failure without a system
// error ("288"), anything else ("undefined").
std::string exportFailureCode(const ExportFailure& failure);

struct ExportResult {
    enum class Status { completed, failed, cancelled };
    Status status = Status::failed;
    ExportFailure failure;  // for failed
};

struct DurationProbe {
    std::optional<double> seconds;  // summed over the sources; none on failure
    ExportFailure failure;
};

// One running export as the import sees it: progress for the 0.5-second poll, and its cancel.
// Written by the worker, read and cancelled from the main thread.
class ExportControl {
public:
    void cancel()
    {
        std::lock_guard lock(publishing_);
        cancelled_.store(true, std::memory_order_relaxed);
    }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    float progress() const { return progress_.load(std::memory_order_relaxed); }
    void setProgress(float fraction) { progress_.store(fraction, std::memory_order_relaxed); }

    // Runs `publish` unless the export was cancelled, under the lock that cancel() takes: a cancel
    // lands either before the file appears (and it never does) or after it is complete in place.
    template <typename Publish>
    bool publishUnlessCancelled(Publish&& publish)
    {
        std::lock_guard lock(publishing_);
        if (isCancelled())
            return false;
        publish();
        return true;
    }

private:
    std::mutex publishing_;
    std::atomic<bool> cancelled_{false};
    std::atomic<float> progress_{0};
};

// Turns device recordings into one m4a file. Runs on the export worker, one call at a time.
class RecordingExporter {
public:
    virtual ~RecordingExporter() = default;

    // The running time of the sources played end to end.
    virtual DurationProbe probeDuration(const std::vector<std::filesystem::path>& sources) = 0;

    // Joins the sources in the order given into `output`, which must not exist yet. Checks the
    // cancel between packets; a cancelled or failed export leaves no file.
    virtual ExportResult exportM4a(const std::vector<std::filesystem::path>& sources,
                                   const std::filesystem::path& output, ExportControl& control) = 0;
};

} // namespace quorvel::recorder
