/*
 * Reads an audio file through FFmpeg, with every byte coming from a descriptor opened here and a
 * read function the caller supplies. open opens the file, asks wavDataSizeFix whether a WAVE
 * data-chunk size should be replaced, and builds a custom read and seek I/O context. It then opens
 * the input with probing limited to a list of containers and picks the best audio stream.
 * openDecoder must run before decodeNextPacket. Each decodeNextPacket call sends one packet of
 * that stream and passes every frame it yields to onFrame; at end of file it drains the decoder
 * once, and every later call answers end. readPacket patches the size field in the bytes as they
 * pass, using position_, which seek keeps current. Read errors are stored in readError_, which
 * fail prefers over FFmpeg's codes.
 */
#include "recorder/media/AudioSource.h"

#include "platform/Trace.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::recorder {

namespace {
// The most bytes readPacket is asked for in one call.
constexpr int readBufferSize = 32 * 1024;
// Audio containers that read nothing but their own bytes: a device file is never taken for a
// playlist or a concatenation list, which would make FFmpeg open other files or addresses.
constexpr const char* audioContainers = "wav,mov,mp3,aiff,flac,ogg,aac,w64";
} // namespace

// Returns read's own result and leaves errno as read set it; readPacket relies on that errno for
// EINTR and for errors.
SourceRead systemSourceRead()
{
    return [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); };
}

std::unique_ptr<AudioSource> AudioSource::open(const std::filesystem::path& path, const SourceRead& read,
                                               ExportFailure& failure)
{
    // Each failure return drops the unique_ptr, and the destructor releases whatever was opened so
    // far.
    std::unique_ptr<AudioSource> source(new AudioSource);
    source->read_ = read;
    source->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source->fd_ < 0) {
        failure = {errno, "cannot open " + path.string()};
        return nullptr;
    }
    // size_ is set only when fstat succeeds; it is passed to wavDataSizeFix and is what seek
    // answers for AVSEEK_SIZE.
    struct stat status {};
    if (::fstat(source->fd_, &status) == 0)
        source->size_ = status.st_size;
    // The check reads with pread, so the file offset that readPacket reads from does not move; a
    // short read counts as a failed probe.
    source->dataSizeFix_ = wavDataSizeFix(
        [fd = source->fd_](std::int64_t offset, std::span<std::uint8_t> into) {
            return ::pread(fd, into.data(), into.size(), offset) == static_cast<ssize_t>(into.size());
        },
        source->size_);
    if (source->dataSizeFix_)
        platform::trace("the data chunk names less audio than", path.string(), "holds; reading",
                        source->dataSizeFix_->size, "bytes of it");

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(readBufferSize));
    // Write flag 0 and no write callback: the context only reads and seeks, through this source.
    source->io_.reset(avio_alloc_context(buffer, readBufferSize, 0, source.get(), &AudioSource::readPacket,
                                         nullptr, &AudioSource::seek));
    if (!source->io_) {
        av_free(buffer);
        failure = {ENOMEM, "no I/O context"};
        return nullptr;
    }
    // The context is allocated here, not by avformat_open_input, so pb and the whitelist are in
    // place before probing starts.
    source->format_ = avformat_alloc_context();
    if (!source->format_) {
        failure = {ENOMEM, "no format context"};
        return nullptr;
    }
    source->format_->pb = source->io_.get();
    // The copy comes from av_strdup because the format context frees its whitelist together with
    // itself.
    source->format_->format_whitelist = av_strdup(audioContainers);
    // On failure avformat_open_input frees the context and clears the pointer.
    if (int error = avformat_open_input(&source->format_, path.c_str(), nullptr, nullptr); error < 0) {
        // If readPacket recorded a read error, that errno is reported in place of FFmpeg's code.
        source->fail(error, "cannot read", failure);
        return nullptr;
    }
    // FFmpeg can swallow a failed read while it probes, so a recorded readError_ counts as failure
    // even when the call succeeds.
    if (int error = avformat_find_stream_info(source->format_, nullptr); error < 0 || source->readError_ != 0) {
        source->fail(error, "no stream information", failure);
        return nullptr;
    }
    // The stream's index, or a negative code when the file has no audio stream.
    source->stream_ = av_find_best_stream(source->format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (source->stream_ < 0) {
        // The errno is 0 unless a read failed.
        failure = {source->readError_, "no audio in " + path.string()};
        return nullptr;
    }
    return source;
}

// The order matters: the decoder goes first, then the format context, then the I/O context, and
// the descriptor the callbacks read from is closed last.
AudioSource::~AudioSource()
{
    decoder_.reset();
    avformat_close_input(&format_);
    io_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

// For example, 2,500,000 µs becomes 2.5 s.
std::optional<double> AudioSource::durationSeconds() const
{
    if (const auto microseconds = durationMicroseconds())
        return static_cast<double>(*microseconds) / AV_TIME_BASE;
    return std::nullopt;
}

// A zero or negative duration counts as unknown. For example, a stream duration of 88200 in
// 1/44100 becomes 2,000,000 µs.
std::optional<std::int64_t> AudioSource::durationMicroseconds() const
{
    // The container counts in microseconds already; a stream's own time base is rescaled exactly.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        return format_->duration;
    const AVStream* stream = format_->streams[stream_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
    return std::nullopt;
}

// This decodes the stream that open chose, and must run before decodeNextPacket, which uses the
// decoder, packet and frame made here.
bool AudioSource::openDecoder(ExportFailure& failure)
{
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        failure = {0, "no decoder for the audio"};
        return false;
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!decoder_ || !packet_ || !frame_) {
        failure = {ENOMEM, "no decoder"};
        return false;
    }
    if (int error = avcodec_parameters_to_context(decoder_.get(), parameters); error < 0)
        return fail(error, "bad decoder parameters", failure);
    // The WAVE reader leaves PCM's layout unspecified, which the resampler and encoder refuse.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && decoder_->ch_layout.nb_channels > 0) {
        // The count is kept and only the order is filled in: two unspecified channels become the
        // default stereo layout.
        const int channels = decoder_->ch_layout.nb_channels;
        av_channel_layout_uninit(&decoder_->ch_layout);
        av_channel_layout_default(&decoder_->ch_layout, channels);
    }
    decoder_->thread_count = 1;
    if (int error = avcodec_open2(decoder_.get(), codec, nullptr); error < 0)
        return fail(error, "cannot open the decoder", failure);
    return true;
}

// Reads until one packet of the chosen stream has been sent, then returns decoded. At end of file
// it drains the decoder and returns end. Any error returns failed with failure set.
AudioSource::Step AudioSource::decodeNextPacket(const std::function<bool(const AVFrame&)>& onFrame,
                                                ExportFailure& failure)
{
    // After the drain there is nothing left to send, so every later call answers end without
    // reading.
    if (draining_)
        return Step::end;
    for (;;) {
        const int read = av_read_frame(format_, packet_.get());
        // A failed read can come out of av_read_frame looking like end of file, so readError_ is
        // checked before its return code.
        if (readError_ != 0) {
            av_packet_unref(packet_.get());
            fail(AVERROR(readError_), "read failed", failure);
            return Step::failed;
        }
        if (read == AVERROR_EOF) {
            // Draining happens only once: a null packet flushes the decoder, and its last frames
            // go to onFrame before end is returned.
            draining_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            const Step drained = receiveFrames(onFrame, failure);
            return drained == Step::failed ? drained : Step::end;
        }
        if (read < 0) {
            fail(read, "cannot read a packet", failure);
            return Step::failed;
        }
        // Packets from other streams are dropped, and the loop reads the next packet.
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_.get());
            continue;
        }
        const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // A damaged packet is skipped, as players do; the decoder goes on with the next one.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
            fail(sent, "cannot decode", failure);
            return Step::failed;
        }
        // Exactly one packet of the stream has been sent, so this returns after handing on the
        // frames it produced.
        return receiveFrames(onFrame, failure);
    }
}

// Passes each ready frame to onFrame until the decoder wants input or is done. When onFrame
// returns false the call ends with failed and leaves failure as onFrame left it.
AudioSource::Step AudioSource::receiveFrames(const std::function<bool(const AVFrame&)>& onFrame,
                                             ExportFailure& failure)
{
    for (;;) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return Step::decoded;
        if (received < 0) {
            fail(received, "cannot decode", failure);
            return Step::failed;
        }
        const bool kept = onFrame(*frame_);
        // The frame is released before kept is checked, so frame_ is empty on every return.
        av_frame_unref(frame_.get());
        if (!kept)
            return Step::failed;
    }
}

// A recorded read error sets both the errno and the text; otherwise both come from averror.
bool AudioSource::fail(int averror, const char* what, ExportFailure& failure) const
{
    // A read error may reach us as any of FFmpeg's codes; the errno we saw is the truth.
    const int error = readError_ != 0 ? readError_ : ffmpeg::errnoOf(averror);
    failure = {error, std::string(what) + ": " + ffmpeg::errorText(readError_ != 0 ? AVERROR(readError_) : averror)};
    return false;
}

// Retries EINTR and reports 0 bytes as end of file. It patches the data-size bytes in the buffer
// before advancing position_, because showDataSizeHeld measures from the start of this read.
int AudioSource::readPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto* source = static_cast<AudioSource*>(opaque);
    for (;;) {
        const ssize_t got = source->read_(source->fd_, buffer, static_cast<std::size_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A supplied reader may fail without setting errno; EIO stands in so readError_ is
            // never 0 after a failure.
            source->readError_ = errno != 0 ? errno : EIO;
            return AVERROR(source->readError_);
        }
        if (got == 0)
            return AVERROR_EOF;
        source->showDataSizeHeld(buffer, got);
        source->position_ += got;
        return static_cast<int>(got);
    }
}

// `buffer` holds `length` bytes from position_ on.
void AudioSource::showDataSizeHeld(std::uint8_t* buffer, std::int64_t length) const
{
    // With no size to replace, the bytes pass through unchanged.
    if (!dataSizeFix_)
        return;
    // Puts the four little-endian size bytes wherever they fall in this read. With the field at
    // offset 40 and position_ 32, bytes 8 to 11 are replaced. A read starting at 42 gets only the
    // top two bytes, at 0 and 1, so a field split across two reads is patched in both.
    for (int i = 0; i < 4; ++i) {
        const std::int64_t at = dataSizeFix_->offset + i - position_;
        if (at >= 0 && at < length)
            buffer[at] = static_cast<std::uint8_t>(dataSizeFix_->size >> (8 * i));
    }
}

// AVSEEK_SIZE gets the size from fstat; AVSEEK_FORCE is removed because lseek takes only the
// SEEK_* values.
std::int64_t AudioSource::seek(void* opaque, std::int64_t offset, int whence)
{
    auto* source = static_cast<AudioSource*>(opaque);
    if (whence & AVSEEK_SIZE)
        return source->size_;
    const off_t at = ::lseek(source->fd_, offset, whence & ~AVSEEK_FORCE);
    if (at < 0)
        return AVERROR(errno);
    // The next readPacket starts here, so the size patch has to know this position.
    source->position_ = at;
    return at;
}

} // namespace quorvel::recorder
