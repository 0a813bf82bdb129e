/*
 * Streams a download into an exclusive temporary file on a serial queue, then either publishes it
 * under its target name or drops it. The owner-side object keeps the byte limit, the accepted
 * count and the ended flag. Everything the queue touches lives in Shared, which each queued task
 * holds by shared pointer so it outlives the sink. write queues bytes and adds them to pending;
 * each queued write lowers pending and may wake a parked resume below the low mark. Whichever of
 * finish or abandon comes first queues the single last task, which closes the file and posts done
 * to the main thread.
 */
#include "sync/core/AudioFileSink.h"

#include "platform/ExclusiveTempFile.h"
#include "platform/FileDescriptor.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "sync/core/RecordingFileName.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace quorvel::sync {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kRandomLength = 10;

} // namespace

struct AudioFileSink::Shared {
    fs::path target;
    std::function<bool()> cancelled;
    Done done;
    // Touched on the queue only.
    std::optional<platform::ExclusiveTempFile> file;
    // This is the errno of the first failure on the queue. Once it is nonzero, later writes are
    // skipped and finish reports failed.
    int error = 0;

    // pending is atomic because the owner reads it on its own thread while queued writes lower it.
    std::atomic<std::size_t> pending{0};
    std::mutex resumeMutex;
    std::function<void()> resume;

    void resumeIfDrained()
    {
        // The resume is taken out under the lock but run after the lock is released. A resume that
        // calls resumeWhenDrained therefore does not block on resumeMutex.
        std::function<void()> due;
        {
            std::lock_guard lock(resumeMutex);
            if (resume && pending.load() < kLowMark)
                due = std::exchange(resume, nullptr);
        }
        if (due)
            due();
    }

    void deliver(Outcome outcome)
    {
        // done is moved out into the posted task, so only the first deliver carries it; end lets
        // exactly one last task run.
        platform::postToMain([done = std::move(done), outcome] { done(outcome); });
    }
};

std::shared_ptr<AudioFileSink> AudioFileSink::open(platform::SerialQueue& queue, fs::path target,
                                                   std::uint64_t maxBytes, std::function<bool()> cancelled, Done done)
{
    auto shared = std::make_shared<Shared>();
    shared->target = std::move(target);
    shared->cancelled = std::move(cancelled);
    shared->done = std::move(done);
    // The queue is serial and the create is queued first, so every write task finds the file
    // either made or failed.
    queue.post([shared] {
        shared->file = platform::ExclusiveTempFile::create(shared->target, shared->error, 0600, kPartSuffix);
        if (!shared->file)
            platform::trace("cannot create the download's temporary file:", std::generic_category().message(shared->error));
    });
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<AudioFileSink>(new AudioFileSink(queue, std::move(shared), maxBytes));
}

AudioFileSink::AudioFileSink(platform::SerialQueue& queue, std::shared_ptr<Shared> shared, std::uint64_t maxBytes)
    : queue_(queue), shared_(std::move(shared)), maxBytes_(maxBytes)
{
}

AudioFileSink::~AudioFileSink()
{
    abandon();
}

bool AudioFileSink::write(std::string bytes)
{
    if (ended_)
        return false;
    // accepted_ never exceeds maxBytes_, so the subtraction cannot wrap. For example, with
    // maxBytes 100 and 90 bytes taken, a 20-byte write is refused and nothing is counted.
    if (bytes.size() > maxBytes_ - accepted_)
        return false;
    accepted_ += bytes.size();
    shared_->pending += bytes.size();
    queue_.post([shared = shared_, bytes = std::move(bytes)] {
        // When there is no file or it has already failed, the bytes are dropped, but pending is
        // still lowered so a parked resume can run.
        if (shared->file && shared->error == 0 && !platform::writeAll(shared->file->descriptor(), bytes)) {
            // A write that took nothing sets no errno; it fails the file all the same.
            shared->error = errno != 0 ? errno : EIO;
            platform::trace("cannot write the download's temporary file:", std::generic_category().message(shared->error));
        }
        shared->pending -= bytes.size();
        shared->resumeIfDrained();
    });
    return true;
}

std::size_t AudioFileSink::pendingBytes() const
{
    return shared_->pending.load();
}

void AudioFileSink::resumeWhenDrained(std::function<void()> resume)
{
    {
        std::lock_guard lock(shared_->resumeMutex);
        shared_->resume = std::move(resume);
    }
    // The writes may have drained below the low mark before resume was set, in which case no write
    // task would call it; this queued check covers that case.
    queue_.post([shared = shared_] { shared->resumeIfDrained(); });
}

void AudioFileSink::finish()
{
    end([](Shared& shared) {
        if (!shared.file || shared.error != 0) {
            shared.file.reset();
            shared.deliver(Outcome::failed);
            return;
        }
        // cancelled is asked on the queue after every earlier write, immediately before
        // publishing.
        if (shared.cancelled && shared.cancelled()) {
            shared.file.reset();
            shared.deliver(Outcome::abandoned);
            return;
        }
        const int error = shared.file->publish();
        shared.file.reset();
        if (error != 0)
            platform::trace("cannot move the download to its name:", std::generic_category().message(error));
        // Of publish's errors, only EEXIST becomes exists; any other error becomes failed.
        shared.deliver(error == 0 ? Outcome::written : error == EEXIST ? Outcome::exists : Outcome::failed);
    });
}

void AudioFileSink::abandon()
{
    end([](Shared& shared) {
        shared.file.reset();
        shared.deliver(Outcome::abandoned);
    });
}

void AudioFileSink::end(std::function<void(Shared&)> last)
{
    // Only the first of finish and abandon takes effect, so the destructor's abandon after a
    // finish does nothing.
    if (ended_)
        return;
    ended_ = true;
    queue_.post([shared = shared_, last = std::move(last)] {
        last(*shared);
        // Clearing resume here means a drain check queued after the end finds nothing to wake.
        std::lock_guard lock(shared->resumeMutex);
        shared->resume = nullptr;
    });
}

bool isAudioPartFileName(std::string_view name)
{
    // The shortest possible form is a dot, one name character, a dot, ten random characters and
    // ".part". For example, ".123_456789012345.m4a.abcdefgh12.part" splits into the recording name
    // "123_456789012345.m4a" and the random part "abcdefgh12".
    if (!name.starts_with('.') || !name.ends_with(kPartSuffix) || name.size() < 1 + 1 + kRandomLength + kPartSuffix.size())
        return false;
    const std::string_view stem = name.substr(1, name.size() - 1 - kPartSuffix.size());
    const std::string_view random = stem.substr(stem.size() - kRandomLength);
    for (const char c : random) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return stem[stem.size() - kRandomLength - 1] == '.' && isRecordingFileName(stem.substr(0, stem.size() - kRandomLength - 1));
}

void removeStaleAudioParts(platform::SerialQueue& queue, fs::path folder)
{
    queue.post([folder = std::move(folder)] {
        std::error_code error;
        // A directory error ends the walk instead of throwing, so a missing folder removes
        // nothing.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code statusError;
            // Only regular files that are not links are removed; a status error makes the type
            // test false and the entry is kept.
            if (!isAudioPartFileName(name) || !it->is_regular_file(statusError) || it->is_symlink(statusError))
                continue;
            if (fs::remove(it->path(), statusError))
                platform::trace("removed a download left unfinished:", name);
        }
    });
}

} // namespace quorvel::sync
