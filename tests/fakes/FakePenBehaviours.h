#pragma once

#include "fakes/FakePen.h"
#include "pen/wire/Bytes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Ready-made parts of a scripted pen's table: its lock and password, its stored notes and a
// firmware consumer. Each installs its entries into a FakePen and keeps its state for the test.
namespace quorvel::fakes {

// Answers the version, settings, password check and password change requests like a pen does.
class FakePenLock {
public:
    struct State {
        bool locked = false;
        std::string password = "9471";
        std::uint8_t retryCount = 0;
        std::uint8_t resetCount = 0;
        std::uint16_t maxPressure = 1023;
        std::string protocolVersion = "2.18";
    };
    static std::shared_ptr<FakePenLock> install(FakePen& pen, State state);
    State state() const;

private:
    mutable std::mutex mutex_;
    State state_;
};

// A stored dot as the pen keeps it: the 16-byte dot event with reserved bytes and its checksum.
struct StoredDot {
    std::uint8_t timeDelta = 5;
    std::uint16_t force = 100;
    std::uint16_t x = 100;
    std::uint8_t xHundredths = 0;
    std::uint16_t y = 100;
    std::uint8_t yHundredths = 0;
    bool badChecksum = false;
};
struct StoredStroke {
    std::uint32_t pageId = 1;
    std::int64_t downTime = 0;
    std::int64_t upTime = 0;
    std::uint8_t tip = 0;
    std::uint32_t argb = 0xFF000000;
    std::vector<StoredDot> dots;
};
struct StoredNote {
    std::uint8_t section = 3;
    std::uint32_t owner = 27;
    std::uint32_t note = 610;
    std::vector<StoredStroke> strokes;
};

// Stroke data of a chunk: headers and dots, uncompressed.
pen::Bytes storedStrokeData(const std::vector<StoredStroke>& strokes);
// One chunk packet (0x24) carrying the given strokes, compressed when `zip` is set.
pen::Bytes storedNoteChunk(const StoredNote& note, const std::vector<StoredStroke>& strokes, std::uint16_t packetId,
                           std::uint8_t position, bool zip);
// The announcement (0xA3) and the chunks of a whole note, `strokesPerChunk` strokes each.
std::vector<pen::Bytes> storedNoteTransfer(const StoredNote& note, std::size_t strokesPerChunk, bool zip);

// Serves stored notes the way a pen does: the note list, each note's pages (those its strokes are
// on), a note's strokes chunk by chunk (the next one after each acknowledgement that does not say
// stop) and the deletion of notes. Records every acknowledgement and deletion.
class FakePenStoredNotes {
public:
    struct Ack {
        std::uint16_t packetId = 0;
        std::uint8_t errorCode = 0;
        std::uint8_t transOption = 0;
        friend bool operator==(const Ack&, const Ack&) = default;
    };
    struct Deletion {
        std::uint8_t section = 0;
        std::uint32_t owner = 0;
        std::vector<std::uint32_t> notes;
        friend bool operator==(const Deletion&, const Deletion&) = default;
    };
    struct Options {
        std::size_t strokesPerChunk = 2;
        bool zip = false;
        // The pen answers no data request after this many notes, as one that went out of reach.
        std::size_t notesBeforeSilence = SIZE_MAX;
    };
    static std::shared_ptr<FakePenStoredNotes> install(FakePen& pen, std::vector<StoredNote> notes, Options options);
    static std::shared_ptr<FakePenStoredNotes> install(FakePen& pen, std::vector<StoredNote> notes)
    {
        return install(pen, std::move(notes), Options{});
    }

    std::vector<StoredNote> notes() const;
    std::vector<Ack> acks() const;
    std::vector<Deletion> deletions() const;

private:
    std::vector<pen::Bytes> startTransfer(pen::ByteSpan request);
    std::vector<pen::Bytes> acknowledged(pen::ByteSpan ack);

    Options options_;
    mutable std::mutex mutex_;
    std::vector<StoredNote> notes_;
    std::vector<pen::Bytes> pending_;  // chunks of the note being sent, not yet sent
    std::size_t notesStarted_ = 0;
    std::vector<Ack> acks_;
    std::vector<Deletion> deletions_;
};

// Takes a firmware image the way a pen does: accepts the start, asks for every piece in turn,
// checks and reassembles it, and finishes with status 2. With another permission it refuses the
// start, with an error code it answers the start with that code and asks for nothing; after
// `piecesBeforeSilence` pieces it asks for nothing more, as a pen gone out of reach, until
// askAgain(). A reply that carries the cancel flag stops it.
class FakeFirmwareConsumer {
public:
    static std::shared_ptr<FakeFirmwareConsumer> install(FakePen& pen, std::uint8_t permission = 0,
                                                         std::size_t piecesBeforeSilence = SIZE_MAX,
                                                         std::uint8_t startErrorCode = 0);
    pen::Bytes image() const;
    std::size_t checksumErrors() const;
    bool startCompressed() const;
    // Whether a reply told the pen to stop.
    bool cancelled() const;
    // The silent pen comes back and asks for the piece after the last one it took.
    void askAgain();
    // The pen that went quiet after its last piece says it took the image.
    void reportTaken();

private:
    // A piece request of `status` (1 asks on, 2 took it all) at the end of the image taken so far.
    void sendAtEndOfImage(std::uint8_t status);

    mutable std::mutex mutex_;
    std::weak_ptr<FakePen> pen_;
    pen::Bytes image_;
    std::uint32_t expectedSize_ = 0;
    bool compressed_ = false;
    bool cancelled_ = false;
    std::size_t checksumErrors_ = 0;
    std::size_t pieces_ = 0;
};

} // namespace quorvel::fakes
