#pragma once

#include "platform/Trace.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::fakes {

// The program's trace while it lives: every line is kept, and handed to the callback if there is
// one, on the thread that traced it. When it goes, the sink installed before it is back, also when
// an assertion ended the test early.
class TraceCapture {
public:
    using Callback = std::function<void(std::string_view line)>;

    explicit TraceCapture(Callback onLine = {}) : onLine_(std::move(onLine))
    {
        previous_ = platform::setTraceSink([this](std::string_view line) { take(line); });
    }
    ~TraceCapture() { platform::setTraceSink(std::move(previous_)); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines one after another, as the trace wrote them.
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        std::string joined;
        for (const std::string& line : lines_)
            joined += line;
        return joined;
    }
    bool contains(std::string_view part) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [part](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    void take(std::string_view line)
    {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }
        if (onLine_)
            onLine_(line);
    }

    Callback onLine_;
    platform::TraceSink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace quorvel::fakes
