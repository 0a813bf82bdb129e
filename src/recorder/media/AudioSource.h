#pragma once

#include "recorder/media/FfmpegSupport.h"
#include "recorder/media/RecordingExporter.h"
#include "recorder/media/WavDataSize.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/types.h>

namespace quorvel::recorder {

// How sources are read: read(2) on their descriptor, replaceable so tests can fail a read with an errno.
using SourceRead = std::function<ssize_t(int fd, void* buffer, std::size_t size)>;
SourceRead systemSourceRead();

// One recording opened for decoding through an I/O context over its descriptor. FFmpeg may report a
// failed read as the end of the file, so every read's errno is kept and checked. A WAVE file that
// holds more audio than its data chunk names is shown to FFmpeg with the size it holds, so that the
// running time and the export both take all of it; the file itself is never changed.
class AudioSource {
public:
    // Opens the file and finds its audio stream; none, and `failure` says why.
    static std::unique_ptr<AudioSource> open(const std::filesystem::path& path, const SourceRead& read,
                                             ExportFailure& failure);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // The container's duration, else the audio stream's; none when neither is known.
    std::optional<double> durationSeconds() const;
    std::optional<std::int64_t> durationMicroseconds() const;
    std::int64_t size() const { return size_; }
    std::int64_t bytesRead() const { return position_; }

    // Opens the decoder; PCM without a channel layout gets the default one for its channel count.
    bool openDecoder(ExportFailure& failure);
    const AVCodecContext& decoder() const { return *decoder_; }

    enum class Step { decoded, end, failed };
    // Reads one packet and hands each frame it decodes to `onFrame` (false from it stops with failed);
    // at the end of the file the decoder is drained first.
    Step decodeNextPacket(const std::function<bool(const AVFrame&)>& onFrame, ExportFailure& failure);

private:
    AudioSource() = default;
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    bool fail(int averror, const char* what, ExportFailure& failure) const;
    void showDataSizeHeld(std::uint8_t* buffer, std::int64_t length) const;
    Step receiveFrames(const std::function<bool(const AVFrame&)>& onFrame, ExportFailure& failure);

    int fd_ = -1;
    SourceRead read_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    int readError_ = 0;
    std::optional<WavDataSizeFix> dataSizeFix_;
    ffmpeg::Io io_;
    AVFormatContext* format_ = nullptr;
    int stream_ = -1;
    ffmpeg::Codec decoder_;
    ffmpeg::Packet packet_;
    ffmpeg::Frame frame_;
    bool draining_ = false;
};

} // namespace quorvel::recorder
