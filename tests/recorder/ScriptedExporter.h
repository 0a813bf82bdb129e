#pragma once

#include "recorder/media/RecordingExporter.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>

namespace quorvel::recorder::test {

// An exporter whose answers a test scripts: durations by file, then one result per export in order
// (completed when the script runs out). A completed export writes a small file at its output, as the
// real one would. With `holdExports` an export waits, reporting `progress`, until released or cancelled.
class ScriptedExporter final : public RecordingExporter {
public:
    struct Call {
        std::vector<std::filesystem::path> sources;
        std::filesystem::path output;
    };

    std::map<std::filesystem::path, double> seconds;  // unknown files fail to probe with ENOENT
    std::deque<ExportResult> results;
    bool holdExports = false;

    DurationProbe probeDuration(const std::vector<std::filesystem::path>& sources) override
    {
        DurationProbe probe{0.0, {}};
        for (const auto& source : sources) {
            const auto known = seconds.find(source);
            if (known == seconds.end())
                return {std::nullopt, {ENOENT, "unknown " + source.string()}};
            *probe.seconds += known->second;
        }
        return probe;
    }

    ExportResult exportM4a(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& output,
                           ExportControl& control) override
    {
        std::unique_lock lock(mutex_);
        calls_.push_back({sources, output});
        running_ = &control;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holdExports || released_ || control.isCancelled(); });
        released_ = false;
        running_ = nullptr;
        if (control.isCancelled())
            return {ExportResult::Status::cancelled, {}};
        ExportResult result;
        if (!results.empty()) {
            result = results.front();
            results.pop_front();
        } else {
            result.status = ExportResult::Status::completed;
        }
        if (result.status == ExportResult::Status::completed)
            std::ofstream(output) << "m4a";
        return result;
    }

    // The export in hand, if one waits.
    ExportControl* held() const
    {
        std::lock_guard lock(mutex_);
        return running_;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Wakes a held export to see its cancel; the lock keeps the wake from slipping past its check.
    void wake()
    {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    ExportControl* running_ = nullptr;
    bool released_ = false;
};

} // namespace quorvel::recorder::test
