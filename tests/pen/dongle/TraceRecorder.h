/*
 * Captures the program's trace lines by installing a sink for the recorder's lifetime and removing
 * it on destruction. The sink and the readers share one mutex, so lines() hands back a snapshot
 * copy, and contains() reports whether any recorded line holds the text as a substring.
 */
#pragma once

#include "platform/Trace.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::tests {

// Collects the program's trace lines while it lives; safe from any thread.
class TraceRecorder {
public:
    TraceRecorder()
    {
        platform::setTraceSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // The installed lambda captures this, so the sink must be cleared here; otherwise later trace
    // lines would be written into a destroyed recorder.
    ~TraceRecorder() { platform::setTraceSink(nullptr); }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(std::string_view text) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [text](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace quorvel::tests
