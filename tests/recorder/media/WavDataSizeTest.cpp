/*
 * Tests wavDataSizeFix, which reads a WAV through a ReadAt callback. Where the data chunk's size
 * field names less audio than the file holds, it returns that field's offset and the size to write
 * there. Byte images are built in memory from DeviceWavWriter's header, with the format chunk
 * optionally repeated under chosen block aligns, then audio bytes and trailing bytes. The last
 * test writes such files to disk and checks that the exporter's probe and m4a then cover all the
 * audio.
 */
#include "recorder/media/WavDataSize.h"

#include "fakes/DeviceWavWriter.h"
#include "recorder/media/M4aExporter.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace quorvel::recorder;
using quorvel::fakes::DeviceWavWriter;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns false for any range not wholly inside the bytes, so a read past the end counts as a
// failure rather than a short read. The lambda keeps a reference, so `file` must outlive it.
ReadAt readerOf(const Bytes& file)
{
    return [&file](std::int64_t offset, std::span<std::uint8_t> into) {
        if (offset < 0 || offset + static_cast<std::int64_t>(into.size()) > static_cast<std::int64_t>(file.size()))
            return false;
        std::copy_n(file.begin() + offset, into.size(), into.begin());
        return true;
    };
}

void append(Bytes& file, const std::string& bytes)
{
    file.insert(file.end(), bytes.begin(), bytes.end());
}

// Writes the value little-endian, lowest byte first, as RIFF stores sizes: 2 becomes 02 00 00 00.
void append32(Bytes& file, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The writer's header with its format chunk written once for each block align given, in that order;
// none given leaves it as the writer wrote it.
Bytes withFormatChunks(const Bytes& header, const std::vector<std::uint16_t>& blockAligns)
{
    if (blockAligns.empty())
        return header;
    // The block align starts 20 bytes in: 8 for the chunk's tag and size, then 2 for the format
    // tag, 2 for channels, 4 for the rate and 4 for the byte rate.
    constexpr std::size_t alignInChunk = 8 + 12;  // after the chunk's head: tag, channels, rate, byte rate
    // Assumes the header holds RIFF's 12 bytes, then one format chunk, then the 8-byte data
    // header, with nothing else between them.
    const Bytes format(header.begin() + 12, header.end() - 8);  // between RIFF's and data's headers
    Bytes out(header.begin(), header.begin() + 12);
    for (const std::uint16_t align : blockAligns) {
        const std::size_t start = out.size();
        out.insert(out.end(), format.begin(), format.end());
        // The align is written little-endian, so 40000 (0x9C40) goes in as 40 9C.
        out[start + alignInChunk] = static_cast<std::uint8_t>(align);
        out[start + alignInChunk + 1] = static_cast<std::uint8_t>(align >> 8);
    }
    out.insert(out.end(), header.end() - 8, header.end());
    return out;
}

} // namespace

TEST(WavDataSize, AudioBeyondTheNamedDataCountsUpToTheLastWholeFrameUnlessAChunkFollows)
{
    struct Case {
        const char* what;
        int channels;
        double namedSeconds;     // what the data chunk names
        std::size_t audioBytes;  // what follows the data chunk's header
        std::string after;       // then these bytes
        std::optional<std::uint32_t> size;  // the size that stands in, or none
        std::vector<std::uint16_t> formatChunks{};  // their block aligns, where not as the writer's
    };
    // 16 kHz, 16-bit: 32,000 bytes a second in mono, 64,000 in stereo.
    const std::string list = std::string("LIST") + std::string("\x04\0\0\0", 4) + "INFO";
    // Its size field claims more than follows, so it cannot be a chunk and its 12 bytes count as
    // audio: 32,000 + 12.
    const std::string listTooLong = std::string("LIST") + std::string("\xff\xff\0\0", 4) + "INFO";
    // Whole frames decide each result. 32,001 mono bytes give 32,000, the named size, so no fix.
    // 64,003 stereo bytes at 4 bytes a frame give 64,000, and a block align of 0 falls back to the
    // channels' bytes.
    const std::vector<Case> cases{
        {"a header that names 1 s of 4 s", 1, 1.0, 128'000, "", 128'000},
        {"a header that names all of it", 1, 1.0, 32'000, "", std::nullopt},
        {"a header that names more than the file holds", 1, 4.0, 32'000, "", std::nullopt},
        {"a LIST chunk after the named data", 1, 1.0, 32'000, list, std::nullopt},
        {"a chunk's name whose size runs past the end", 1, 1.0, 32'000, listTooLong, 32'000 + 12},
        {"less than a frame beyond the named data", 1, 1.0, 32'001, "", std::nullopt},
        {"a stereo file cut within a frame", 2, 0.5, 64'003, "", 64'000},
        // Readers take the first format chunk, and play a block align of 0 as the channels' bytes.
        {"a format chunk with a block align of 0", 1, 1.0, 128'001, "", 128'000, {0}},
        {"a stereo format chunk with a block align of 0", 2, 0.5, 64'003, "", 64'000, {0}},
        {"a second format chunk with a block align of 0", 1, 1.0, 128'000, "", 128'000, {2, 0}},
        {"a second format chunk with a block align of 40000", 1, 1.0, 128'000, "", 128'000, {2, 40'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceWavWriter wav;
        wav.channels = c.channels;
        wav.seconds = c.namedSeconds;
        Bytes file = withFormatChunks(wav.header(), c.formatChunks);
        // The size field is the header's last 4 bytes, so a fix must point at the header length
        // minus 4.
        const auto sizeField = static_cast<std::int64_t>(file.size()) - 4;
        // 128,000 bytes is 4 s of 16 kHz 16-bit mono under a header that names 1 s.
        file.resize(file.size() + c.audioBytes, 0x55);
        append(file, c.after);
        const auto fix = wavDataSizeFix(readerOf(file), static_cast<std::int64_t>(file.size()));
        ASSERT_EQ(fix.has_value(), c.size.has_value());
        if (fix) {
            EXPECT_EQ(fix->offset, sizeField);
            EXPECT_EQ(fix->size, *c.size);
        }
    }
}

TEST(WavDataSize, SizesReadersTakeToTheEndAndFilesOfOtherKindsStandAsTheyAre)
{
    const auto fixOf = [](Bytes file) {
        return wavDataSizeFix(readerOf(file), static_cast<std::int64_t>(file.size()));
    };
    // Readers already take a named size of 0 or 0xFFFFFFFF to the file's end, so no fix is given
    // even with 64,000 bytes after it.
    for (const std::uint32_t named : {0u, 0xFFFFFFFFu}) {
        Bytes file = DeviceWavWriter{}.header();
        std::memcpy(file.data() + file.size() - 4, &named, 4);
        file.resize(file.size() + 64'000, 0x55);
        EXPECT_FALSE(fixOf(file)) << named;
    }

    // The start of an m4a is a 32-byte ftyp box of brand M4A, padded to 4096 bytes. It is not
    // RIFF, so it stands as it is.
    Bytes m4a{0, 0, 0, 0x20};
    append(m4a, "ftypM4A ");
    m4a.resize(4096, 0);
    EXPECT_FALSE(fixOf(m4a));

    // Cut inside the data chunk's header, or a data chunk before any format.
    Bytes cut = DeviceWavWriter{}.header();
    // Cut two bytes into the data header's size field, so the size cannot be read.
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(fixOf(cut));
    Bytes noFormat;
    append(noFormat, "RIFF");
    append32(noFormat, 0);
    append(noFormat, "WAVEdata");
    append32(noFormat, 2);
    noFormat.resize(noFormat.size() + 100, 0x55);
    // A data chunk with no format chunk before it has no frame size, so nothing is fixed.
    EXPECT_FALSE(fixOf(noFormat));
}

// What the media library makes of such files once the size stands in: the probe and the m4a run the
// whole 4 s of audio under a header that names 1 s.
TEST(WavDataSize, OddFormatChunksStillGiveTheWholeRecordingToTheProbeAndTheM4a)
{
    struct Case {
        const char* what;
        std::vector<std::uint16_t> formatChunks;
    };
    const std::vector<Case> cases{
        {"the format chunk as the device writes it", {}},
        {"one format chunk, block align 0", {0}},
        {"two format chunks, the second with block align 0", {2, 0}},
        {"two format chunks, the second with block align 40000", {2, 40'000}},
    };
    quorvel::store::test::TempDir folder;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        DeviceWavWriter wav;
        wav.seconds = 4;
        wav.headerSeconds = 1;
        const fs::path recording = folder.path() / ("recording" + std::to_string(i) + ".wav");
        ASSERT_TRUE(wav.write(recording));
        Bytes file;
        {
            std::ifstream in(recording, std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t headerSize = wav.header().size();
        Bytes odd = withFormatChunks(wav.header(), cases[i].formatChunks);
        // The audio after the writer's own header is copied under the altered header, so the cases
        // differ only in their format chunks.
        odd.insert(odd.end(), file.begin() + static_cast<std::ptrdiff_t>(headerSize), file.end());
        std::ofstream(recording, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(odd.data()), static_cast<std::streamsize>(odd.size()));

        M4aExporter exporter;
        const DurationProbe probe = exporter.probeDuration({recording});
        ASSERT_TRUE(probe.seconds) << probe.failure.message;
        EXPECT_NEAR(*probe.seconds, 4, 0.001);
        ExportControl control;
        const fs::path m4a = folder.path() / ("recording" + std::to_string(i) + ".m4a");
        const ExportResult result = exporter.exportM4a({recording}, m4a, control);
        ASSERT_EQ(result.status, ExportResult::Status::completed) << result.failure.message;
        const DurationProbe converted = exporter.probeDuration({m4a});
        ASSERT_TRUE(converted.seconds) << converted.failure.message;
        EXPECT_NEAR(*converted.seconds, 4, 0.01);
    }
}
