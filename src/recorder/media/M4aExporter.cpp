/*
 * Joins recordings into one AAC file. Each source is opened, decoded packet by packet and
 * converted by its own resampler to the rate and channels that the first source fixes, then handed
 * to the one writer over an exclusive temporary file. Progress is the share of source bytes read
 * against the summed file sizes. A shared lock on the output folder is held for the whole export,
 * and the temporary is published only under the control's cancel lock, so a cancel yields either
 * no file or a complete one.
 */
#include "recorder/media/M4aExporter.h"

#include "recorder/media/AacWriter.h"
#include "platform/ExclusiveTempFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderLock.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/file.h>

namespace fs = std::filesystem;

namespace quorvel::recorder {

namespace {

// Every failure is traced here with its message as it becomes the result.
ExportResult failed(ExportFailure failure)
{
    platform::trace("export failed:", failure.message);
    return {ExportResult::Status::failed, std::move(failure)};
}

ExportResult cancelled()
{
    return {ExportResult::Status::cancelled, {}};
}

// Converts one source's frames to the writer's format. Drained at the source's end so that no
// sample of a member is left behind in the resampler.
class Conversion {
public:
    // Output is always planar float at the writer's rate and layout; input is whatever the decoder
    // reports.
    bool open(const AVCodecContext& decoder, const AacWriter& writer, ExportFailure& failure)
    {
        SwrContext* resampler = nullptr;
        // FFmpeg 5 takes the layouts without const; it only reads them.
        int error = swr_alloc_set_opts2(&resampler, const_cast<AVChannelLayout*>(&writer.channelLayout()),
                                        AV_SAMPLE_FMT_FLTP, writer.sampleRate(),
                                        const_cast<AVChannelLayout*>(&decoder.ch_layout), decoder.sample_fmt,
                                        decoder.sample_rate, 0, nullptr);
        // Whatever the allocation left is owned at once, so a failed init still frees it.
        resampler_.reset(resampler);
        if (error >= 0)
            error = swr_init(resampler_.get());
        if (error < 0) {
            failure = {ffmpeg::errnoOf(error), "cannot resample: " + ffmpeg::errorText(error)};
            return false;
        }
        // channels_ sizes the planes that reserve() allocates.
        channels_ = writer.channelLayout().nb_channels;
        return true;
    }

    // `frame` null drains.
    bool convert(const AVFrame* frame, AacWriter& writer, ExportFailure& failure)
    {
        // With no frame, zero input samples and a null input flush what the resampler still holds.
        const int inSamples = frame ? frame->nb_samples : 0;
        // An upper bound on the output for this input plus buffered samples: 1024 samples at 44.1
        // kHz into 48 kHz give about 1115 plus delay.
        const int capacity = swr_get_out_samples(resampler_.get(), inSamples);
        if (capacity < 0 || !reserve(capacity)) {
            failure = {ENOMEM, "no resampling buffer"};
            return false;
        }
        const int converted = swr_convert(resampler_.get(), buffer_, capacity,
                                          frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                          inSamples);
        if (converted < 0) {
            failure = {ffmpeg::errnoOf(converted), "cannot resample: " + ffmpeg::errorText(converted)};
            return false;
        }
        // Only the converted count is written; it may be below capacity, or zero.
        return writer.write(buffer_, converted, failure);
    }

    ~Conversion()
    {
        // buffer_[0] holds the one allocation for all planes; buffer_ itself is the pointer array.
        if (buffer_)
            av_freep(&buffer_[0]);
        av_freep(&buffer_);
    }

private:
    bool reserve(int samples)
    {
        // The buffer only grows; a smaller request reuses it.
        if (samples <= capacity_)
            return true;
        if (buffer_)
            av_freep(&buffer_[0]);
        av_freep(&buffer_);
        // Zeroed before allocating, so a failed allocation leaves no stale capacity over the freed
        // buffer.
        capacity_ = 0;
        if (av_samples_alloc_array_and_samples(&buffer_, nullptr, channels_, samples, AV_SAMPLE_FMT_FLTP, 0) < 0)
            return false;
        capacity_ = samples;
        return true;
    }

    ffmpeg::Resampler resampler_;
    std::uint8_t** buffer_ = nullptr;
    int capacity_ = 0;
    int channels_ = 0;
};

// A file whose size cannot be read counts as 0 rather than failing, since the sum only scales the
// progress.
std::int64_t totalSize(const std::vector<fs::path>& sources)
{
    std::int64_t total = 0;
    for (const fs::path& source : sources) {
        std::error_code error;
        const auto size = fs::file_size(source, error);
        if (!error)
            total += static_cast<std::int64_t>(size);
    }
    return total;
}

} // namespace

M4aExporter::M4aExporter(SourceRead read)
    : read_(std::move(read))
{
    // Constructing an exporter routes FFmpeg's log to the trace.
    ffmpeg::routeLogToTrace();
}

DurationProbe M4aExporter::probeDuration(const std::vector<fs::path>& sources)
{
    DurationProbe probe;
    double total = 0;
    for (const fs::path& path : sources) {
        // The first source that fails to open ends the probe with open's failure and no seconds.
        auto source = AudioSource::open(path, read_, probe.failure);
        if (!source)
            return probe;
        const auto seconds = source->durationSeconds();
        if (!seconds) {
            // Error 0: a missing duration carries no errno.
            probe.failure = {0, "no duration for " + path.string()};
            return probe;
        }
        total += *seconds;
    }
    probe.seconds = total;
    return probe;
}

ExportResult M4aExporter::exportM4a(const std::vector<fs::path>& sources, const fs::path& output,
                                    ExportControl& control)
{
    // An empty list is refused before any lock or file exists.
    if (sources.empty())
        return failed({0, "nothing to export"});
    // Held while the temporary exists: the next import sweeps the temporaries that killed exports
    // left, and meets this one's lock instead of a file that is still being written.
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    const platform::FileDescriptor writing(platform::lockFolder(folder, LOCK_SH));
    if (!writing.valid()) {
        // errno is taken at once, before the string building can change it.
        const int lockError = errno;
        return failed({lockError, "cannot lock " + folder.string() + ": " + std::strerror(lockError)});
    }
    int error = 0;
    auto file = platform::ExclusiveTempFile::create(output, error);
    if (!file)
        return failed({error, "cannot create a file beside " + output.string()});

    // Kept at least 1 so the progress division never divides by zero, as when every size is
    // unreadable.
    const std::int64_t total = std::max<std::int64_t>(totalSize(sources), 1);
    std::int64_t done = 0;
    std::unique_ptr<AacWriter> writer;
    ExportFailure failure;
    for (const fs::path& path : sources) {
        auto source = AudioSource::open(path, read_, failure);
        if (!source || !source->openDecoder(failure))
            return failed(std::move(failure));
        // The first source sets the rate and channels of the whole file.
        if (!writer) {
            writer = AacWriter::open(file->descriptor(), output.filename().string(), source->decoder().sample_rate,
                                     source->decoder().ch_layout.nb_channels, failure);
            if (!writer)
                return failed(std::move(failure));
        }
        // A fresh conversion for each source, whose format, rate and layout may differ from the
        // last.
        Conversion conversion;
        if (!conversion.open(source->decoder(), *writer, failure))
            return failed(std::move(failure));
        // A conversion or write failure fills the shared failure and returns false, which makes
        // decodeNextPacket report failed.
        const auto onFrame = [&](const AVFrame& frame) { return conversion.convert(&frame, *writer, failure); };
        for (;;) {
            // Cancel is checked before every packet, so it waits on at most one packet's decoding.
            if (control.isCancelled())
                return cancelled();
            const auto step = source->decodeNextPacket(onFrame, failure);
            if (step == AudioSource::Step::failed)
                return failed(std::move(failure));
            // Sources of 1000 and 3000 bytes, 500 bytes into the second: (1000 + 500) / 4000 =
            // 0.375; min keeps it at most 1.
            control.setProgress(static_cast<float>(std::min(done + source->bytesRead(), total)) / total);
            if (step == AudioSource::Step::end)
                break;
        }
        // Drained after the end, so this source's delayed samples reach the writer before the next
        // source's.
        if (!conversion.convert(nullptr, *writer, failure))
            return failed(std::move(failure));
        // done advances by the size the source had when it was opened.
        done += source->size();
    }
    // finish runs first so its failure is reported; the writer is released before the file is
    // flushed.
    if (!writer->finish(failure))
        return failed(std::move(failure));
    writer.reset();

    // The slow part of placing the file stays outside the lock that a cancel from the main thread takes.
    if (const int error = file->flush(); error != 0)
        return failed({error, "cannot write " + output.string() + ": " + std::strerror(error)});
    // Carries publish's error out of the lambda; 0 means placed.
    int published = 0;
    // False means the cancel came first and publish never ran.
    if (!control.publishUnlessCancelled([&] { published = file->publish(); }))
        return cancelled();
    if (published != 0)
        return failed({published, "cannot place " + output.string() + ": " + std::strerror(published)});
    // Set only after publishing, so 100 appears only for a file in place.
    control.setProgress(1);
    return {ExportResult::Status::completed, {}};
}

} // namespace quorvel::recorder
