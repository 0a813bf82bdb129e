/*
 * Feeds thousands of generated byte strings straight to readPenData and filePenData, with no files
 * on disk. It checks that a failed read never adds a key, and that filed strokes reach only dots
 * that exist. Half the inputs are random bytes shaped like pen data; the other half are writer
 * output spoiled by a cut, an extension or a flipped bit. A fixed seed makes every run see the
 * same inputs, and a final check makes sure each listed outcome was reached.
 */
#include "recorder/ImportSession.h"
#include "recorder/device/PenDataWriter.h"

#include "ImportFakes.h"

#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace quorvel;
using namespace quorvel::recorder;
using Bytes = std::vector<std::uint8_t>;

namespace {
// Random bytes that mostly look like pen data, some with right checksums so records are reached.
Bytes randomFile(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    // The length is 0 to 300 bytes, and each byte is uniform.
    Bytes bytes(std::uniform_int_distribution<std::size_t>(0, 300)(random));
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    if (bytes.empty())
        return bytes;
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    // Values 0 to 4 give 'T', 5 to 8 give 'C' and 9 keeps the random byte: 50%, 40% and 10% of
    // files.
    bytes[0] = kind < 5 ? 'T' : kind < 9 ? 'C' : bytes[0];
    // For half the files of at least 32 bytes, the checksum bytes are set so that the reader gets
    // past the header into the records.
    if (bytes.size() >= 32 && random() % 2) {
        // Records are 32 bytes in 'T' files and 16 bytes in the others. They follow a 32-byte
        // header block at offset 0.
        const std::size_t record = bytes[0] == 'T' ? 32 : 16;
        // at is 0 for the 32-byte header block and then steps by the record size. A block that
        // would run past the end is left alone. For example, a 100-byte 'C' file gets sums in the
        // blocks at 0, 32, 48, 64 and 80.
        for (std::size_t at = 0; at + (at ? record : 32) <= bytes.size(); at += at ? record : 32) {
            const std::size_t size = at ? record : 32;
            // One record in eight keeps its random last byte, so forged records stay possible.
            if (at && random() % 8 == 0)
                continue;
            std::uint32_t sum = 0;
            for (std::size_t i = at; i < at + size - 1; ++i)
                sum += bytes[i];
            // The last byte of each block becomes the low 8 bits of the sum of the block's other
            // bytes.
            bytes[at + size - 1] = static_cast<std::uint8_t>(sum);
        }
    }
    return bytes;
}

// A good file of the writer, then cut, extended or with a byte flipped.
Bytes spoiledFile(std::mt19937& random)
{
    std::uniform_int_distribution<int> small(0, 40);
    // Sections 0 to 3 and notes 0 to 2 give few distinct keys, so repeated keys, and with them
    // DuplicateKey, come up often.
    const PenDataHeader header{.section = static_cast<std::uint8_t>(small(random) % 4), .owner = {27, 0, 0},
                               .note = static_cast<std::uint32_t>(small(random) % 3), .mac = {1, 2, 3, 4, 5, 6}};
    Bytes bytes;
    if (random() % 2) {
        std::vector<StrokeRecordFields> strokes(static_cast<std::size_t>(small(random) % 6));
        for (StrokeRecordFields& stroke : strokes) {
            // Random dot offsets and counts point anywhere, so dotsOf must keep its range within
            // the dots that were filed.
            stroke.dotOffset = static_cast<std::uint32_t>(random());
            stroke.dotCount = static_cast<std::uint16_t>(random());
        }
        bytes = PenDataWriter(header).strokeFile(strokes);
    } else {
        bytes = PenDataWriter(header).dotFile(std::vector<DotRecordFields>(static_cast<std::size_t>(small(random))));
    }
    // The good file is cut to any length from 0 to its full size, extended by up to 40 bytes of
    // 0xA5, or given one flipped bit.
    switch (random() % 3) {
    case 0: bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random)); break;
    case 1: bytes.resize(bytes.size() + static_cast<std::size_t>(small(random)), 0xA5); break;
    default:
        if (!bytes.empty())
            bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
    return bytes;
}
} // namespace

TEST(PenDataFuzz, RandomAndSpoiledFilesNeverFileAFailedRead)
{
    platform::ManualMainQueue main;
    std::atomic<bool> processing{false};
    test::RecordingDisplay display;
    test::CountingSteps steps;
    // Seed 29 fixes the inputs.
    std::mt19937 random(29);
    std::map<PenDataOutcome, int> seen;
    for (int round = 0; round < 40; ++round) {
        // A fresh session for each round limits the dictionaries to the keys of 100 files.
        const auto session = ImportSession::create(processing, display, steps);
        for (int file = 0; file < 100; ++file) {
            const Bytes bytes = file % 2 ? randomFile(random) : spoiledFile(random);
            const std::size_t strokeKeys = session->offlineStrokeDataDict.size();
            const std::size_t dotKeys = session->offlineDotDataDict.size();
            // Parsing and filing are called separately, on the bytes in memory.
            const PenDataOutcome outcome = session->filePenData(readPenData(bytes));
            ++seen[outcome];
            // A failed outcome must leave both key counts as they were before the call.
            if (!succeeded(outcome)) {
                EXPECT_EQ(session->offlineStrokeDataDict.size(), strokeKeys);
                EXPECT_EQ(session->offlineDotDataDict.size(), dotKeys);
            }
        }
        for (const auto& [key, strokes] : session->offlineStrokeDataDict) {
            const auto dotFile = session->offlineDotDataDict.find(key);
            for (const OfflineStrokeData& stroke : strokes) {
                // A stroke with no dot file under its key is checked against nullptr. Every dot it
                // reaches must have force 1.0, and it reaches no more than dotCount of them.
                const auto range = dotsOf(stroke, dotFile == session->offlineDotDataDict.end() ? nullptr : &dotFile->second);
                for (const OfflineDotData& dot : range)
                    EXPECT_EQ(dot.force, 1.0f);
                EXPECT_LE(range.size(), static_cast<std::size_t>(stroke.dotCount));
            }
        }
        // Runs whatever the round's session queued on the main thread before the next round
        // starts.
        main.pump();
    }
    // The inputs reach every branch of the reader and of the filing.
    for (const PenDataOutcome outcome : {PenDataOutcome::Stroke, PenDataOutcome::Dot, PenDataOutcome::OtherKind,
                                         PenDataOutcome::HeaderForged, PenDataOutcome::RecordForged,
                                         PenDataOutcome::TooShort, PenDataOutcome::DuplicateKey})
        EXPECT_GT(seen[outcome], 0) << static_cast<int>(outcome);
}
