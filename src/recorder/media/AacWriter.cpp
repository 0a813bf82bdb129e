/*
 * Encodes planar float samples to AAC and writes them as an M4A file onto a caller's file
 * descriptor. open builds the encoder, the muxer and a custom I/O context whose writePacket and
 * seek callbacks act on the descriptor, writes the header, then sets up the FIFO and the one
 * reusable frame. write queues samples and encodeFrames cuts whole 1024-sample frames from the
 * FIFO, each handed to send, which passes every packet the encoder has ready to the muxer. finish
 * sends the short tail, drains the encoder with a null frame and writes the trailer. A failed
 * descriptor write is kept in writeError_, so fail reports that errno rather than FFmpeg's code.
 */
#include "recorder/media/AacWriter.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace quorvel::recorder {

namespace {
// The buffer FFmpeg fills before calling writePacket, so the descriptor gets at most 64 KiB per
// callback.
constexpr int writeBufferSize = 64 * 1024;
// Every frame sent to the encoder holds this many samples per channel, except the last one that
// finish sends.
constexpr int frameSamples = 1024;
} // namespace

std::unique_ptr<AacWriter> AacWriter::open(int fd, const std::string& name, int sampleRate, int channels,
                                           ExportFailure& failure)
{
    // The descriptor is borrowed: nothing in this file closes it.
    std::unique_ptr<AacWriter> writer(new AacWriter);
    writer->fd_ = fd;
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        failure = {0, "no AAC encoder"};
        // Each early return drops the unique_ptr, which frees whatever this writer had allocated
        // so far.
        return nullptr;
    }
    writer->encoder_.reset(avcodec_alloc_context3(codec));
    writer->frame_.reset(av_frame_alloc());
    writer->packet_.reset(av_packet_alloc());
    if (!writer->encoder_ || !writer->frame_ || !writer->packet_) {
        failure = {ENOMEM, "no encoder"};
        return nullptr;
    }
    AVCodecContext& encoder = *writer->encoder_;
    encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder.sample_rate = sampleRate;
    av_channel_layout_default(&encoder.ch_layout, channels);
    // For example, stereo at 44100 Hz gets 2 × 64000 = 128000 b/s, and mono at 16000 Hz gets 48000
    // b/s.
    encoder.bit_rate = static_cast<std::int64_t>(channels) * (sampleRate <= 24000 ? 48000 : 64000);
    // One tick per sample, so encodeFrames can use the running sample count as each frame's pts.
    encoder.time_base = AVRational{1, sampleRate};
    encoder.thread_count = 1;

    // writeError_ is still 0 at this point, so fail reports FFmpeg's own code; the comma makes the
    // statement return nullptr.
    if (int error = avformat_alloc_output_context2(&writer->muxer_, nullptr, "ipod", name.c_str()); error < 0)
        return writer->fail(error, "no m4a muxer", failure), nullptr;
    // This must be set before avcodec_open2 so the encoder puts its configuration in extradata,
    // which avcodec_parameters_from_context then copies into the stream for the header.
    if (writer->muxer_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int error = avcodec_open2(&encoder, codec, nullptr); error < 0)
        return writer->fail(error, "cannot open the AAC encoder", failure), nullptr;

    // Once the I/O context takes this buffer, the buffer is the context's; only when that
    // allocation fails is it freed here.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(writeBufferSize));
    // Write flag 1 and no read callback; opaque is the heap-held writer, so the callbacks reach
    // fd_ and writeError_ through it.
    writer->io_.reset(avio_alloc_context(buffer, writeBufferSize, 1, writer.get(), nullptr, &AacWriter::writePacket,
                                         &AacWriter::seek));
    if (!writer->io_) {
        av_free(buffer);
        failure = {ENOMEM, "no I/O context"};
        return nullptr;
    }
    writer->muxer_->pb = writer->io_.get();
    // Tells avformat that pb was set by the caller, so the io_ member frees it instead of the
    // muxer.
    writer->muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
    writer->stream_ = avformat_new_stream(writer->muxer_, nullptr);
    if (!writer->stream_) {
        failure = {ENOMEM, "no stream"};
        return nullptr;
    }
    // Only a request: the muxer may pick another time base in avformat_write_header, which is why
    // send rescales every packet.
    writer->stream_->time_base = encoder.time_base;
    if (int error = avcodec_parameters_from_context(writer->stream_->codecpar, &encoder); error < 0)
        return writer->fail(error, "bad encoder parameters", failure), nullptr;
    if (int error = avformat_write_header(writer->muxer_, nullptr); error < 0)
        return writer->fail(error, "cannot write the header", failure), nullptr;
    writer->headerWritten_ = true;

    // The FIFO starts with room for four frames, and av_audio_fifo_write grows it when more is
    // queued.
    writer->fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4 * frameSamples));
    AVFrame& frame = *writer->frame_;
    frame.nb_samples = frameSamples;
    frame.format = AV_SAMPLE_FMT_FLTP;
    frame.sample_rate = sampleRate;
    // The buffer is allocated once at the full 1024 samples; encodeFrames only lowers nb_samples
    // for the last, short frame.
    av_channel_layout_copy(&frame.ch_layout, &encoder.ch_layout);
    if (!writer->fifo_ || av_frame_get_buffer(&frame, 0) < 0) {
        failure = {ENOMEM, "no frame buffer"};
        return nullptr;
    }
    return writer;
}

// Only the muxer context is freed here, in the body, before any member is destroyed; the other
// members release themselves.
AacWriter::~AacWriter()
{
    if (muxer_)
        avformat_free_context(muxer_);
}

bool AacWriter::write(const std::uint8_t* const* planes, int count, ExportFailure& failure)
{
    // A zero or negative count queues nothing and succeeds.
    if (count <= 0)
        return true;
    // FFmpeg 5 takes the planes without const; it only reads them.
    auto** data = reinterpret_cast<void**>(const_cast<std::uint8_t**>(planes));
    // A short return, not only a negative one, counts as out of memory.
    if (av_audio_fifo_write(fifo_.get(), data, count) < count) {
        failure = {ENOMEM, "cannot queue samples"};
        return false;
    }
    // Only whole frames are encoded: with 2500 samples queued, two frames go out and 452 samples
    // wait for the next write or for finish.
    return encodeFrames(false, failure);
}

bool AacWriter::finish(ExportFailure& failure)
{
    // The short tail goes first; the null frame then puts the encoder into draining, and send
    // writes every packet it was still holding.
    if (!encodeFrames(true, failure) || !send(nullptr, failure))
        return false;
    // A descriptor write can fail inside the trailer without av_write_trailer returning a negative
    // code, so writeError_ is checked as well.
    if (int error = av_write_trailer(muxer_); error < 0 || writeError_ != 0)
        return fail(error, "cannot write the index", failure);
    // avio_flush reports nothing itself, so a failed final write shows only in writeError_.
    avio_flush(io_.get());
    if (writeError_ != 0)
        return fail(AVERROR(writeError_), "cannot write", failure);
    return true;
}

// With all false and 1500 samples queued, one 1024-sample frame is sent and the loop returns at
// 476; with all true those 476 go out as a short frame, and the loop then returns at 0.
bool AacWriter::encodeFrames(bool all, ExportFailure& failure)
{
    for (;;) {
        const int queued = av_audio_fifo_size(fifo_.get());
        if (queued == 0 || (queued < frameSamples && !all))
            return true;
        const int count = std::min(queued, frameSamples);
        // The encoder may still hold a reference to the last frame's buffer.
        if (int error = av_frame_make_writable(frame_.get()); error < 0)
            return fail(error, "no frame buffer", failure);
        // The buffer keeps its full size; only the count drops for a short final frame.
        frame_->nb_samples = count;
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), count);
        // The pts counts samples because the time base is 1/sampleRate, so the first frame starts
        // at 0.
        frame_->pts = samplesSent_;
        samplesSent_ += count;
        if (!send(frame_.get(), failure))
            return false;
    }
}

// A null frame starts draining; the loop then writes packets until the encoder answers EAGAIN
// (needs more input) or EOF (fully drained).
bool AacWriter::send(const AVFrame* frame, ExportFailure& failure)
{
    if (int error = avcodec_send_frame(encoder_.get(), frame); error < 0)
        return fail(error, "cannot encode", failure);
    for (;;) {
        const int received = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return fail(received, "cannot encode", failure);
        // The packet is moved from the encoder's 1/sampleRate ticks into whatever time base the
        // muxer kept for the stream.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // A single stream needs no interleaving, so each packet is written as it comes;
        // unreferencing it afterwards lets packet_ be reused.
        const int written = av_write_frame(muxer_, packet_.get());
        av_packet_unref(packet_.get());
        // A write error may leave av_write_frame non-negative; fail then reports writeError_ in
        // place of written.
        if (written < 0 || writeError_ != 0)
            return fail(written, "cannot write", failure);
    }
}

// A saved writeError_ wins: if writePacket hit ENOSPC, the failure names that, whatever averror
// the caller passed. The function always returns false, so callers can return its result directly.
bool AacWriter::fail(int averror, const char* what, ExportFailure& failure) const
{
    const int code = writeError_ != 0 ? AVERROR(writeError_) : averror;
    failure = {ffmpeg::errnoOf(code), std::string(what) + ": " + ffmpeg::errorText(code)};
    return false;
}

// Short writes are resumed and EINTR retried: for 65536 bytes, a first write of 40000 is followed
// by one of 25536. An error keeps its errno in writeError_ and ends the call.
int AacWriter::writePacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto* writer = static_cast<AacWriter*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t put = ::write(writer->fd_, buffer + done, static_cast<std::size_t>(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            writer->writeError_ = errno;
            return AVERROR(errno);
        }
        done += static_cast<int>(put);
    }
    return done;
}

// The size is never reported (-1). AVSEEK_FORCE is removed because lseek takes only SEEK_SET,
// SEEK_CUR or SEEK_END.
std::int64_t AacWriter::seek(void* opaque, std::int64_t offset, int whence)
{
    auto* writer = static_cast<AacWriter*>(opaque);
    if (whence & AVSEEK_SIZE)
        return -1;
    const off_t at = ::lseek(writer->fd_, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

} // namespace quorvel::recorder
