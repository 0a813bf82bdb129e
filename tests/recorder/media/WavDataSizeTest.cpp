#include "recorder/media/WavDataSize.h"

#include "fakes/DeviceWavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace quorvel::recorder;
using quorvel::fakes::DeviceWavWriter;

namespace {

using Bytes = std::vector<std::uint8_t>;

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

void append32(Bytes& file, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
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
    };
    // 16 kHz, 16-bit: 32,000 bytes a second in mono, 64,000 in stereo.
    const std::string list = std::string("LIST") + std::string("\x04\0\0\0", 4) + "INFO";
    const std::string listTooLong = std::string("LIST") + std::string("\xff\xff\0\0", 4) + "INFO";
    const std::vector<Case> cases{
        {"a header that names 1 s of 4 s", 1, 1.0, 128'000, "", 128'000},
        {"a header that names all of it", 1, 1.0, 32'000, "", std::nullopt},
        {"a header that names more than the file holds", 1, 4.0, 32'000, "", std::nullopt},
        {"a LIST chunk after the named data", 1, 1.0, 32'000, list, std::nullopt},
        {"a chunk's name whose size runs past the end", 1, 1.0, 32'000, listTooLong, 32'000 + 12},
        {"less than a frame beyond the named data", 1, 1.0, 32'001, "", std::nullopt},
        {"a stereo file cut within a frame", 2, 0.5, 64'003, "", 64'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceWavWriter wav;
        wav.channels = c.channels;
        wav.seconds = c.namedSeconds;
        Bytes file = wav.header();
        const auto sizeField = static_cast<std::int64_t>(file.size()) - 4;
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
    for (const std::uint32_t named : {0u, 0xFFFFFFFFu}) {
        Bytes file = DeviceWavWriter{}.header();
        std::memcpy(file.data() + file.size() - 4, &named, 4);
        file.resize(file.size() + 64'000, 0x55);
        EXPECT_FALSE(fixOf(file)) << named;
    }

    Bytes m4a{0, 0, 0, 0x20};
    append(m4a, "ftypM4A ");
    m4a.resize(4096, 0);
    EXPECT_FALSE(fixOf(m4a));

    // Cut inside the data chunk's header, or a data chunk before any format.
    Bytes cut = DeviceWavWriter{}.header();
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(fixOf(cut));
    Bytes noFormat;
    append(noFormat, "RIFF");
    append32(noFormat, 0);
    append(noFormat, "WAVEdata");
    append32(noFormat, 2);
    noFormat.resize(noFormat.size() + 100, 0x55);
    EXPECT_FALSE(fixOf(noFormat));
}
