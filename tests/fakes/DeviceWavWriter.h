#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvel::fakes {

// A recording as the device writes it: a 16-bit PCM WAVE file whose format chunk carries the
// device's fields in its extension (E bytes: session flag, sequence number, u16 session code, zero
// filler). The audio is a tone plus uniform noise, written in blocks so an hour never sits in memory.
struct DeviceWavWriter {
    int sampleRate = 16000;
    int channels = 1;
    double seconds = 1.0;
    std::uint8_t flag = 0x00;
    std::uint8_t sequence = 0;
    std::uint16_t code = 0;
    std::uint16_t extensionSize = 4;  // E
    double toneHz = 440;
    double toneLevel = 0.5;   // of full scale
    double noiseLevel = 0.0;  // of full scale
    std::uint32_t seed = 1;
    // A plain PCM WAVE file as any other program writes it: a 16-byte format chunk, no extension.
    bool plain = false;
    // What the data chunk names, where it differs from what is written: a recorder that lost power
    // before it updated its header.
    std::optional<double> headerSeconds;

    // Everything before the samples: RIFF header, format chunk with its extension, data chunk header.
    std::vector<std::uint8_t> header() const;
    std::uint64_t sampleFrames() const;

    // False when the file cannot be written.
    bool write(const std::filesystem::path& path) const;
};

} // namespace quorvel::fakes
