/*
 * Decodes an audio file with FFmpeg for tests and measures tones in it. decodeAudioFile opens the
 * container, picks its best audio stream, and decodes every packet of that stream. It keeps the
 * first channel as float samples, along with the codec name, major brand, sample rate, channel
 * count and container length. toneStrength runs a Goertzel filter over a span of those samples,
 * and dominantTone compares that strength across candidate frequencies.
 */
#include "recorder/media/DecodedAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <numbers>

namespace quorvel::recorder::test {

namespace {

// Returns the first channel's sample at index as a float. Interleaved formats step by the channel
// count, and 16-bit samples are divided by 32768 to fall in [-1, 1). Any other sample format reads
// as 0.
float sampleAt(const AVFrame& frame, int index)
{
    switch (frame.format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float*>(frame.extended_data[0])[index];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(frame.extended_data[0])[index * frame.ch_layout.nb_channels];
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const std::int16_t*>(frame.extended_data[0])[index * frame.ch_layout.nb_channels]
            / 32768.0f;
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const std::int16_t*>(frame.extended_data[0])[index] / 32768.0f;
    default:
        return 0;
    }
}

} // namespace

std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<DecodedAudio> result;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Stream info must be found before a stream is chosen. A result of -1 skips decoding and
    // leaves the result empty.
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
        : -1;
    if (stream >= 0) {
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        decoder = avcodec_alloc_context3(codec);
        // codec is null for an unknown codec id; the result then stays empty, but the cleanup
        // below still runs.
        if (codec && avcodec_parameters_to_context(decoder, parameters) >= 0
            && avcodec_open2(decoder, codec, nullptr) >= 0) {
            DecodedAudio audio;
            audio.codec = codec->name;
            // major_brand is present in MP4-family containers such as m4a.
            if (const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
                audio.majorBrand = brand->value;
            audio.sampleRate = parameters->sample_rate;
            audio.channels = parameters->ch_layout.nb_channels;
            // duration is in AV_TIME_BASE units, which are microseconds; an unknown or nonpositive
            // duration gives 0.
            audio.containerSeconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
            const auto drain = [&] {
                // Takes every frame the decoder has ready and appends its samples in order.
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    for (int i = 0; i < frame->nb_samples; ++i)
                        audio.samples.push_back(sampleAt(*frame, i));
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                // Packets of other streams are dropped, and draining after each packet stops the
                // decoder's output from backing up.
                if (packet->stream_index == stream)
                    avcodec_send_packet(decoder, packet);
                av_packet_unref(packet);
                drain();
            }
            // A null packet puts the decoder into draining mode, so its last buffered frames come
            // out.
            avcodec_send_packet(decoder, nullptr);
            drain();
            result = std::move(audio);
        }
    }
    // Every path that opened the input reaches this cleanup.
    avcodec_free_context(&decoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return result;
}

double DecodedAudio::toneStrength(double hz, double from, double to) const
{
    // from and to are in seconds. The span is clipped to the samples held, and an empty or
    // reversed span gives 0.
    const auto begin = static_cast<std::size_t>(std::max(0.0, from) * sampleRate);
    const auto end = std::min(samples.size(), static_cast<std::size_t>(to * sampleRate));
    if (begin >= end)
        return 0;
    // The Goertzel coefficient is 2cos(2πf/rate); for 1000 Hz at 8000 Hz it is 2cos(π/4), about
    // 1.414.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / sampleRate);
    double previous = 0, before = 0, energy = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double current = samples[i] + coefficient * previous - before;
        before = previous;
        previous = current;
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    // The squared magnitude of the frequency bin at hz, taken from the last two filter states.
    const double power = previous * previous + before * before - coefficient * previous * before;
    // Dividing by energy times length makes the result independent of loudness and span length. A
    // steady pure tone at hz gives about 0.5, and silence gives 0.
    return energy > 0 ? power / (energy * static_cast<double>(end - begin)) : 0;
}

double DecodedAudio::dominantTone(const std::vector<double>& candidates, double from, double to) const
{
    // strongest starts at -1, so the first candidate wins even at strength 0. Ties keep the
    // earlier candidate, and an empty list returns 0.
    double best = 0, strongest = -1;
    for (double hz : candidates) {
        const double strength = toneStrength(hz, from, to);
        if (strength > strongest) {
            strongest = strength;
            best = hz;
        }
    }
    return best;
}

} // namespace quorvel::recorder::test
