#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::platform {
class SerialQueue;
}

namespace quorvel::sync {

// One downloaded recording on its way into the recording folder. Its bytes are written on a worker
// queue into a hidden ".<name>.<random>.part" beside the target, created exclusively with mode 0600;
// once complete it is flushed and moved to its name without replacing whatever lies there. A file that
// is abandoned, grows past its limit or cannot be written leaves nothing behind. The owner calls it from
// one thread; every disk call runs on the queue, and `done` runs once, on the main thread, after the
// last of them.
class AudioFileSink {
public:
    enum class Outcome {
        written,    // the file lies under its name
        exists,     // something already had the name: it is untouched, the download is gone
        failed,     // the folder or the disk refused it
        abandoned,  // the owner gave it up (cut short, too large, cancelled, a failed request)
    };
    using Done = std::function<void(Outcome)>;

    // The temporary is created on the queue at once. `cancelled` is asked just before the move: a
    // cancelled run publishes nothing.
    static std::shared_ptr<AudioFileSink> open(platform::SerialQueue& queue, std::filesystem::path target,
                                               std::uint64_t maxBytes, std::function<bool()> cancelled, Done done);
    ~AudioFileSink();

    // Queues the bytes; false (and nothing queued) once they would pass maxBytes: the owner abandons.
    [[nodiscard]] bool write(std::string bytes);
    // Publishes what was written; nothing more may be written.
    void finish();
    // Drops the temporary; `done` gets `abandoned`. Idempotent, and nothing after finish().
    void abandon();

    std::uint64_t writtenBytes() const { return accepted_; }
    // Bytes queued and not yet on disk. When they pass the high mark the owner stops reading and asks
    // `resume` (run on the queue) to be told once they have fallen below the low mark.
    std::size_t pendingBytes() const;
    void resumeWhenDrained(std::function<void()> resume);

    static constexpr std::size_t kHighMark = 8 * 1024 * 1024;
    static constexpr std::size_t kLowMark = 2 * 1024 * 1024;

private:
    struct Shared;
    AudioFileSink(platform::SerialQueue& queue, std::shared_ptr<Shared> shared, std::uint64_t maxBytes);
    void end(std::function<void(Shared&)> last);

    platform::SerialQueue& queue_;
    std::shared_ptr<Shared> shared_;
    const std::uint64_t maxBytes_;
    std::uint64_t accepted_ = 0;
    bool ended_ = false;
};

// The hidden temporary of a recording name: ".<name>.<ten letters or digits>.part".
bool isAudioPartFileName(std::string_view name);

// Removes, on the queue, the temporaries that an earlier run left in the folder (a crash, a kill):
// regular files of that form only.
void removeStaleAudioParts(platform::SerialQueue& queue, std::filesystem::path folder);

} // namespace quorvel::sync
