#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::recorder::test {

// A file as FFmpeg's own reader sees it, decoded whole (edit lists honoured) to mono floats.
struct DecodedAudio {
    std::string codec;
    std::string majorBrand;
    int sampleRate = 0;
    int channels = 0;
    double containerSeconds = 0;
    std::vector<float> samples;  // first channel

    double decodedSeconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0; }
    // Relative strength of `hz` in [from, to) seconds (Goertzel, normalised by the window's energy).
    double toneStrength(double hz, double from, double to) const;
    // Which of `candidates` is strongest in [from, to).
    double dominantTone(const std::vector<double>& candidates, double from, double to) const;
};

std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& path);

} // namespace quorvel::recorder::test
