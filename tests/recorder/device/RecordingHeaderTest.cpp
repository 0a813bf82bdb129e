/*
 * Tests readRecordingHeader on WAV headers that the DeviceWavWriter fake writes, or that are cut
 * to set lengths. The reader takes the session code, sequence number and flag from the format
 * extension. It classes the file as standalone, member, empty or cannotOpen, and keeps the errno
 * when the file cannot be opened. Traces are captured to check the messages logged for empty and
 * unopenable files.
 */
#include "recorder/device/RecordingHeader.h"

#include "fakes/DeviceWavWriter.h"
#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quorvel::recorder;
using quorvel::fakes::DeviceWavWriter;
using quorvel::store::test::TempDir;
using quorvel::fakes::TraceCapture;
using Kind = RecordingHeader::Kind;

namespace {

// Writes the bytes padded with zeros, or cut to exactly size, so a test can make a header of any
// length.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    std::string text(bytes.begin(), bytes.end());
    text.resize(size, '\0');
    quorvel::store::test::writeFile(path, text);
}

} // namespace

TEST(RecordingHeader, ReadsTheDeviceFieldsOfTheFormatExtension)
{
    struct Case {
        std::uint8_t flag, sequence;
        std::uint16_t code;
        Kind kind;
        const char* codeText;
    };
    TempDir dir;
    // A 0xFF flag or any nonzero sequence makes the file a session member; otherwise it stands
    // alone. The end-of-session check looks only at the flag.
    for (const Case& c : {Case{0x01, 0, 12345, Kind::standalone, "12345"}, Case{0xFF, 0, 0, Kind::member, "0"},
                          Case{0x00, 2, 7, Kind::member, "7"}, Case{0xFF, 3, 65535, Kind::member, "65535"},
                          Case{0x00, 0, 1, Kind::standalone, "1"}}) {
        DeviceWavWriter wav;
        wav.flag = c.flag;
        wav.sequence = c.sequence;
        wav.code = c.code;
        wav.seconds = 0.01;
        ASSERT_TRUE(wav.write(dir.path() / "r.wav"));
        const RecordingHeader header = readRecordingHeader(dir.path() / "r.wav");
        EXPECT_EQ(header.kind, c.kind) << int(c.flag) << "/" << int(c.sequence);
        EXPECT_EQ(header.sessionCode, c.codeText);
        EXPECT_EQ(header.sequenceNumber, c.sequence);
        EXPECT_EQ(header.isEndOfSession(), c.flag != 0xFF);
    }
}

TEST(RecordingHeader, CodeBytesAreLittleEndian)
{
    TempDir dir;
    DeviceWavWriter wav;
    auto bytes = wav.header();
    // 0x39 then 0x30, read little-endian, give 0x3039, which is 12345.
    bytes[40] = 0x39;
    bytes[41] = 0x30;
    // 42 bytes reach just past the code in bytes 40 and 41.
    writeBytes(dir.path() / "r.wav", bytes, 42);
    EXPECT_EQ(readRecordingHeader(dir.path() / "r.wav").sessionCode, "12345");
}

TEST(RecordingHeader, TooShortForTheDeviceFieldsIsAnEmptyRecording)
{
    TempDir dir;
    struct Case {
        std::size_t size;
        std::uint16_t extension;
        Kind kind;
    };
    // Fewer than 42 bytes, or an extension size under 4 in bytes 36 and 37, makes the file empty.
    // 42 bytes with an extension size of 4 or more is enough, even when that size claims far more
    // than the file holds.
    for (const Case& c : {Case{0, 4, Kind::empty}, Case{37, 4, Kind::empty}, Case{41, 4, Kind::empty},
                          Case{60, 3, Kind::empty}, Case{60, 0, Kind::empty}, Case{42, 4, Kind::standalone},
                          Case{42, 65535, Kind::standalone}}) {
        DeviceWavWriter wav;
        auto bytes = wav.header();
        bytes[36] = static_cast<std::uint8_t>(c.extension);
        bytes[37] = static_cast<std::uint8_t>(c.extension >> 8);
        writeBytes(dir.path() / "r.wav", bytes, c.size);
        TraceCapture trace;
        EXPECT_EQ(readRecordingHeader(dir.path() / "r.wav").kind, c.kind) << c.size << " bytes, E " << c.extension;
        // The empty-file trace appears exactly when the kind is empty.
        EXPECT_EQ(trace.contains("Audio File size is 0... audio file error"), c.kind == Kind::empty);
    }
}

TEST(RecordingHeader, AFileThatCannotBeReadGivesItsErrno)
{
    TempDir dir;
    TraceCapture trace;
    const RecordingHeader missing = readRecordingHeader(dir.path() / "missing.wav");
    EXPECT_EQ(missing.kind, Kind::cannotOpen);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(trace.contains("FileHandle is nil... return"));

    const RecordingHeader folder = readRecordingHeader(dir.path());
    EXPECT_EQ(folder.kind, Kind::cannotOpen);
    // A folder is also cannotOpen, but its errno is EISDIR rather than ENOENT.
    EXPECT_EQ(folder.error, EISDIR);
}
