#pragma once

#include "recorder/media/FfmpegSupport.h"
#include "recorder/media/RecordingExporter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::recorder {

// The output half of an export: planar float PCM in, through one FIFO cut into 1024-sample frames,
// into FFmpeg's native AAC encoder and the "ipod" muxer (brand "M4A "), written to a descriptor.
// Timestamps stay as the encoder gives them, so the muxer keeps the priming edit and the file plays
// exactly as long as its input.
class AacWriter {
public:
    // Encoder for `channels` at `sampleRate`: 48 kb/s a channel up to 24 kHz, 64 kb/s above. `name`
    // is the file's name, for the muxer's checks and messages.
    static std::unique_ptr<AacWriter> open(int fd, const std::string& name, int sampleRate, int channels,
                                           ExportFailure& failure);
    ~AacWriter();
    AacWriter(const AacWriter&) = delete;
    AacWriter& operator=(const AacWriter&) = delete;

    int sampleRate() const { return encoder_->sample_rate; }
    const AVChannelLayout& channelLayout() const { return encoder_->ch_layout; }

    // Queues `count` samples per channel and encodes every whole frame they complete.
    bool write(const std::uint8_t* const* planes, int count, ExportFailure& failure);
    // Encodes what is left, drains the encoder and writes the index.
    bool finish(ExportFailure& failure);

private:
    AacWriter() = default;
    static int writePacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    bool encodeFrames(bool all, ExportFailure& failure);
    bool send(const AVFrame* frame, ExportFailure& failure);
    bool fail(int averror, const char* what, ExportFailure& failure) const;

    int fd_ = -1;
    int writeError_ = 0;
    ffmpeg::Io io_;
    AVFormatContext* muxer_ = nullptr;
    AVStream* stream_ = nullptr;
    ffmpeg::Codec encoder_;
    ffmpeg::Fifo fifo_;
    ffmpeg::Frame frame_;
    ffmpeg::Packet packet_;
    std::int64_t samplesSent_ = 0;
    bool headerWritten_ = false;
};

} // namespace quorvel::recorder
