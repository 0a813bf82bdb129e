#pragma once

#include "sync/core/RecordingDuration.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::sync::test {

inline constexpr std::int64_t kSixtyOneAndAHalfSeconds = 61'500'000;

// Running times by file name; 61.5 s for a name it was not told about. Set byName before a step.
class ScriptedDuration final : public RecordingDuration {
public:
    std::optional<std::int64_t> durationMicroseconds(const std::filesystem::path& recording) override
    {
        std::lock_guard lock(mutex_);
        asked_.push_back(recording.filename().string());
        const auto found = byName.find(recording.filename().string());
        return found == byName.end() ? std::optional<std::int64_t>(kSixtyOneAndAHalfSeconds) : found->second;
    }
    std::vector<std::string> asked()
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    std::map<std::string, std::optional<std::int64_t>> byName;

private:
    std::mutex mutex_;
    std::vector<std::string> asked_;
};

} // namespace quorvel::sync::test
