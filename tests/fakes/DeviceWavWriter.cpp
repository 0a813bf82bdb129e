/*
 * Builds a 16-bit PCM WAVE file: the header up to the samples is built in memory, and the samples
 * are then streamed to disk. header() takes its sizes from sampleFrames() or, when headerSeconds
 * is set, from that value instead, so the header can name a different length than write()
 * produces. write() emits header() first and then a seeded sine tone plus uniform noise in
 * 4096-frame blocks.
 */
#include "fakes/DeviceWavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>

namespace quorvel::fakes {

namespace {

// Appends the low 16 bits little-endian and drops any higher bits, which put32 relies on.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Writes only the four characters, never the literal's terminating NUL.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::uint64_t DeviceWavWriter::sampleFrames() const
{
    // Rounds to the nearest frame: 1.5 s at 16000 Hz gives 24000 frames.
    return static_cast<std::uint64_t>(std::llround(seconds * sampleRate));
}

std::vector<std::uint8_t> DeviceWavWriter::header() const
{
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const std::uint64_t namedFrames =
        headerSeconds ? static_cast<std::uint64_t>(std::llround(*headerSeconds * sampleRate)) : sampleFrames();
    const std::uint32_t dataSize = static_cast<std::uint32_t>(namedFrames * blockAlign);
    // With the default 4-byte extension the chunk is 18 + 4 = 22 bytes; an odd extension such as 5
    // gives 23 and one pad byte below.
    const std::uint32_t formatSize = plain ? 16u : 18u + extensionSize;
    const std::uint32_t formatPad = formatSize & 1u;  // chunks start on even offsets

    std::vector<std::uint8_t> out;
    out.reserve(64 + extensionSize);
    putTag(out, "RIFF");
    // Counts everything after this field: for 1 s mono at 16000 Hz, 4 + 8 + 22 + 0 + 8 + 32000 =
    // 32042.
    put32(out, 4 + 8 + formatSize + formatPad + 8 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, formatSize);
    put16(out, 1);  // PCM
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    if (!plain) {
        put16(out, extensionSize);
        // Extension bytes past the fourth are zero; an extension shorter than four bytes keeps
        // only its leading fields.
        const std::uint8_t fields[4] = {flag, sequence, static_cast<std::uint8_t>(code),
                                        static_cast<std::uint8_t>(code >> 8)};
        for (std::uint32_t i = 0; i < extensionSize; ++i)
            out.push_back(i < 4 ? fields[i] : 0);
    }
    if (formatPad)
        out.push_back(0);
    putTag(out, "data");
    put32(out, dataSize);
    return out;
}

bool DeviceWavWriter::write(const std::filesystem::path& path) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const auto head = header();
    file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-noiseLevel, noiseLevel);
    const double step = 2 * std::numbers::pi * toneHz / sampleRate;
    constexpr std::uint64_t blockFrames = 4096;
    std::vector<std::uint8_t> block;
    block.reserve(blockFrames * static_cast<std::size_t>(channels) * 2);
    const std::uint64_t frames = sampleFrames();
    // Stops once a write fails, leaving the stream failed for the return value.
    for (std::uint64_t first = 0; first < frames && file; first += blockFrames) {
        block.clear();
        for (std::uint64_t i = first; i < std::min(frames, first + blockFrames); ++i) {
            // The phase uses the absolute frame index, so the tone runs on across block boundaries
            // without a jump.
            const double level = toneLevel * std::sin(step * static_cast<double>(i)) + noise(random);
            // Clamping keeps tone plus noise inside full scale; the cast truncates toward zero, so
            // 0.5 becomes 16383. Every channel gets the same sample.
            const auto sample = static_cast<std::int16_t>(std::clamp(level, -1.0, 1.0) * 32767);
            for (int c = 0; c < channels; ++c)
                put16(block, static_cast<std::uint16_t>(sample));
        }
        file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }
    file.close();
    // Closing flushes, so a failed flush also returns false, as does a file that could not be
    // opened and failed every write.
    return static_cast<bool>(file);
}

} // namespace quorvel::fakes
