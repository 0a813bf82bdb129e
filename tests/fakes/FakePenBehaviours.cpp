/*
 * Builds scripted pen behaviours by installing reply handlers into a FakePen's table: a password
 * lock, a store of offline notes sent in acknowledged chunks, and a firmware-update consumer. Each
 * install makes a shared object whose state sits behind its own mutex and is captured by its
 * handlers. The pen's table therefore keeps that object alive, and tests read it back through
 * getters that copy under the lock. Free functions encode stored strokes and note chunks in the
 * pen's offline layout, so tests can also send them directly.
 */
#include "fakes/FakePenBehaviours.h"

#include "fakes/PenPackets.h"
#include "pen/wire/CompressUtil.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace quorvel::fakes {

using pen::Bytes;
using pen::ByteSpan;
using pen::CMD;

namespace {

std::string textAt(ByteSpan request, std::size_t offset)
{
    // Reads a 16-byte text field; callers check the request's length first, because the span must
    // hold offset plus 16 bytes.
    return pen::bytesToString(request.subspan(offset, 16));
}

} // namespace

std::shared_ptr<FakePenLock> FakePenLock::install(FakePen& pen, State state)
{
    auto lock = std::make_shared<FakePenLock>();
    lock->state_ = std::move(state);
    // The pen's table keeps the state alive; the test may keep it too, to look at it.
    const auto self = lock;
    pen.onRequest(CMD::VERSION_INFO, [self](ByteSpan) -> std::vector<Bytes> {
        // A 64-byte payload: the name at the start, up to 8 bytes of the protocol version at 32,
        // and byte 56 set to 1; the rest stays zero.
        Bytes payload(64, 0);
        std::memcpy(payload.data(), "ZorPen", 6);
        std::lock_guard guard(self->mutex_);
        std::memcpy(payload.data() + 32, self->state_.protocolVersion.data(),
                    std::min<std::size_t>(8, self->state_.protocolVersion.size()));
        payload[56] = 1;
        return {packets::answer(CMD::RES_VERSION_INFO, 0, payload)};
    });
    pen.onRequest(CMD::PEN_STATE, [self](ByteSpan) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        // Answers from the live state, so a lock change or failed attempt shows in the next state
        // request.
        return {packets::settingsAnswer(
            {.locked = self->state_.locked, .retryCount = self->state_.retryCount, .maxPressure = self->state_.maxPressure})};
    });
    pen.onRequest(CMD::COMPARE_PWD, [self](ByteSpan request) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        State& state = self->state_;
        // The password is the 16 bytes after the three header bytes, and 19 is 3 plus 16. A match
        // clears the retry count; a miss raises it and reports the new count.
        if (request.size() >= 19 && textAt(request, 3) == state.password) {
            state.retryCount = 0;
            return {packets::answer(CMD::RES_COMPARE_PWD, 0, {1, 0, state.resetCount})};
        }
        ++state.retryCount;
        return {packets::answer(CMD::RES_COMPARE_PWD, 0, {0, state.retryCount, state.resetCount})};
    });
    pen.onRequest(CMD::CHANGE_PWD, [self](ByteSpan request) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        State& state = self->state_;
        // The old password is at 4 and the new one at 20, which needs 36 bytes; byte 3 set to 1
        // turns the lock on. A wrong old password answers status 1 and counts as a retry.
        if (request.size() < 36 || textAt(request, 4) != state.password) {
            ++state.retryCount;
            return {packets::answer(CMD::RES_CHANGE_PWD, 1, {state.retryCount, state.resetCount})};
        }
        state.password = textAt(request, 20);
        state.locked = request[3] == 1;
        state.retryCount = 0;
        return {packets::answer(CMD::RES_CHANGE_PWD, 0, {state.retryCount, state.resetCount})};
    });
    return lock;
}

FakePenLock::State FakePenLock::state() const
{
    std::lock_guard guard(mutex_);
    return state_;
}

Bytes storedStrokeData(const std::vector<StoredStroke>& strokes)
{
    Bytes data;
    for (const StoredStroke& stroke : strokes) {
        // Per stroke, a fixed header, then a 16-bit dot count (so more than 65535 dots would
        // wrap), then the dots.
        pen::appendLE(data, stroke.pageId);
        pen::appendLE(data, stroke.downTime);
        pen::appendLE(data, stroke.upTime);
        data.push_back(stroke.tip);
        pen::appendLE(data, stroke.argb);
        pen::appendLE(data, static_cast<std::uint16_t>(stroke.dots.size()));
        for (const StoredDot& dot : stroke.dots) {
            const std::size_t start = data.size();
            data.push_back(dot.timeDelta);
            pen::appendLE(data, dot.force);
            pen::appendLE(data, dot.x);
            pen::appendLE(data, dot.y);
            // The four fixed and four zero bytes fill the dot out to the 15 bytes covered by its
            // checksum.
            for (std::uint8_t byte : {dot.xHundredths, dot.yHundredths, std::uint8_t{90}, std::uint8_t{90},
                                      std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
                data.push_back(byte);
            // The check byte is the low byte of the sum of the dot's first 15 bytes; badChecksum
            // stores it plus one, so a parser must reject that dot.
            const auto sum = static_cast<std::uint8_t>(pen::byteSum(ByteSpan(data).subspan(start, 15)));
            data.push_back(dot.badChecksum ? static_cast<std::uint8_t>(sum + 1) : sum);
        }
    }
    return data;
}

Bytes storedNoteChunk(const StoredNote& note, const std::vector<StoredStroke>& strokes, std::uint16_t packetId,
                      std::uint8_t position, bool zip)
{
    const Bytes data = storedStrokeData(strokes);
    Bytes sent = data;
    if (zip) {
        // The pen compresses whole chunks; the program's 3072-byte helper is for firmware pieces.
        uLongf length = compressBound(static_cast<uLong>(data.size()));
        sent.assign(length, 0);
        ::compress(sent.data(), &length, data.data(), static_cast<uLong>(data.size()));
        sent.resize(length);
    }
    Bytes payload;
    pen::appendLE(payload, packetId);
    payload.push_back(zip ? 1 : 0);
    // The raw size is always sent, while the compressed size is zero for an unzipped chunk.
    pen::appendLE(payload, static_cast<std::uint16_t>(data.size()));
    pen::appendLE(payload, static_cast<std::uint16_t>(zip ? sent.size() : 0));
    payload.push_back(position);
    // Section in the top 8 bits and owner in the low 24; for example, section 3 and owner 0x1B
    // give 0x0300001B.
    pen::appendLE(payload, (static_cast<std::uint32_t>(note.section) << 24) | (note.owner & 0xFFFFFF));
    pen::appendLE(payload, note.note);
    pen::appendLE(payload, static_cast<std::uint16_t>(strokes.size()));
    payload.insert(payload.end(), sent.begin(), sent.end());
    return packets::event(CMD::REQ2_OFFLINE_DATA, payload);
}

std::vector<Bytes> storedNoteTransfer(const StoredNote& note, std::size_t strokesPerChunk, bool zip)
{
    std::vector<Bytes> chunks;
    std::uint32_t total = 0;
    // A chunk size of zero is taken as one. With five strokes in chunks of two, the chunks hold
    // strokes 0–1, 2–3 and 4, with packet ids 0, 1 and 2 and positions 0, 1 and 2.
    const std::size_t perChunk = std::max<std::size_t>(strokesPerChunk, 1);
    for (std::size_t first = 0; first < note.strokes.size(); first += perChunk) {
        const auto begin = note.strokes.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = note.strokes.begin() + static_cast<std::ptrdiff_t>(std::min(first + perChunk, note.strokes.size()));
        const std::vector<StoredStroke> part(begin, end);
        const bool last = end == note.strokes.end();
        // The announced total counts uncompressed bytes, whatever the zip flag.
        total += static_cast<std::uint32_t>(storedStrokeData(part).size());
        chunks.push_back(storedNoteChunk(note, part, static_cast<std::uint16_t>(chunks.size()),
                                         last ? 2 : first == 0 ? 0 : 1, zip));  // a lone chunk ends its note
    }
    Bytes info;
    pen::appendLE(info, static_cast<std::uint32_t>(note.strokes.size()));
    pen::appendLE(info, total);
    info.push_back(zip ? 1 : 0);
    // The announcement goes first, with the stroke count, total size and zip flag. A note with no
    // strokes yields only this announcement.
    chunks.insert(chunks.begin(), packets::answer(CMD::RES1_OFFLINE_DATA_INFO, 0, info));
    return chunks;
}

namespace {

std::uint32_t noteAddressWord(std::uint8_t section, std::uint32_t owner)
{
    return (static_cast<std::uint32_t>(section) << 24) | (owner & 0xFFFFFF);
}

std::vector<std::uint32_t> pagesOf(const StoredNote& note)
{
    std::vector<std::uint32_t> pages;
    // Distinct page ids in the order they first appear among the strokes.
    for (const StoredStroke& stroke : note.strokes)
        if (std::find(pages.begin(), pages.end(), stroke.pageId) == pages.end())
            pages.push_back(stroke.pageId);
    return pages;
}

// The note a request names by its address word and note number at `offset` of the payload.
const StoredNote* findNote(const std::vector<StoredNote>& notes, ByteSpan payload, std::size_t offset)
{
    // Reads the address word and the note number, 8 bytes in all; too short a payload or no match
    // gives null.
    if (payload.size() < offset + 8)
        return nullptr;
    const std::uint32_t word = pen::readUInt32LE(payload, offset);
    const std::uint32_t number = pen::readUInt32LE(payload, offset + 4);
    for (const StoredNote& note : notes)
        if (noteAddressWord(note.section, note.owner) == word && note.note == number)
            return &note;
    return nullptr;
}

} // namespace

std::shared_ptr<FakePenStoredNotes> FakePenStoredNotes::install(FakePen& pen, std::vector<StoredNote> notes,
                                                                Options options)
{
    auto stored = std::make_shared<FakePenStoredNotes>();
    stored->notes_ = std::move(notes);
    stored->options_ = options;
    const auto self = stored;
    pen.onRequest(CMD::REQ1_OFFLINE_NOTE_LIST, [self](ByteSpan) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        Bytes payload;
        // A 16-bit count, then each note's address word and number, in stored order, so deleted
        // notes drop out.
        pen::appendLE(payload, static_cast<std::uint16_t>(self->notes_.size()));
        for (const StoredNote& note : self->notes_) {
            pen::appendLE(payload, noteAddressWord(note.section, note.owner));
            pen::appendLE(payload, note.note);
        }
        return {packets::answer(CMD::RES1_OFFLINE_NOTE_LIST, 0, payload)};
    });
    pen.onRequest(CMD::REQ2_OFFLINE_PAGE_LIST, [self](ByteSpan request) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        // The note is named right after the three header bytes, and an unknown note is answered
        // with status 1 and an empty payload.
        const StoredNote* note = findNote(self->notes_, request.subspan(std::min<std::size_t>(3, request.size())), 0);
        if (!note)
            return {packets::answer(CMD::RES2_OFFLINE_PAGE_LIST, 1, {})};
        const auto pages = pagesOf(*note);
        Bytes payload;
        pen::appendLE(payload, noteAddressWord(note->section, note->owner));
        pen::appendLE(payload, note->note);
        pen::appendLE(payload, static_cast<std::uint16_t>(pages.size()));
        for (std::uint32_t page : pages)
            pen::appendLE(payload, page);
        return {packets::answer(CMD::RES2_OFFLINE_PAGE_LIST, 0, payload)};
    });
    pen.onRequest(CMD::REQ1_OFFLINE_DATA, [self](ByteSpan request) { return self->startTransfer(request); });
    // The app's acknowledgement of a chunk arrives like a request and is answered with the next
    // chunk.
    pen.onRequest(CMD::RES2_OFFLINE_DATA, [self](ByteSpan ack) { return self->acknowledged(ack); });
    pen.onRequest(CMD::REQ_DEL_OFFLINE_DATA, [self](ByteSpan request) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        if (request.size() < 8)
            return {};
        // The address word is at 3 and the note count at 7, with 32-bit note numbers from 8. The
        // loop stops early when the request runs short, and requests under 8 bytes get no answer
        // at all.
        const std::uint32_t word = pen::readUInt32LE(request, 3);
        Deletion deletion{static_cast<std::uint8_t>(word >> 24), word & 0xFFFFFF, {}};
        for (std::size_t k = 0; k < request[7] && request.size() >= 12 + 4 * k; ++k)
            deletion.notes.push_back(pen::readUInt32LE(request, 8 + 4 * k));
        std::erase_if(self->notes_, [&](const StoredNote& note) {
            return note.section == deletion.section && note.owner == deletion.owner
                && std::find(deletion.notes.begin(), deletion.notes.end(), note.note) != deletion.notes.end();
        });
        // Echoes the requested numbers, including any not stored, and records the deletion for
        // tests.
        Bytes payload{static_cast<std::uint8_t>(deletion.notes.size())};
        for (std::uint32_t note : deletion.notes)
            pen::appendLE(payload, note);
        self->deletions_.push_back(std::move(deletion));
        return {packets::answer(CMD::RES_DEL_OFFLINE_DATA, 0, payload)};
    });
    return stored;
}

std::vector<Bytes> FakePenStoredNotes::startTransfer(ByteSpan request)
{
    std::lock_guard guard(mutex_);
    // Command, length, then two option bytes before the note's address.
    const StoredNote* note = findNote(notes_, request.subspan(std::min<std::size_t>(3, request.size())), 2);
    if (!note)
        return {packets::answer(CMD::RES1_OFFLINE_DATA_INFO, 1, {})};
    // Every started note counts, even the silenced ones, so with notesBeforeSilence 1 the first
    // note transfers and every later request gets no answer.
    if (notesStarted_++ >= options_.notesBeforeSilence)
        return {};
    // A new start replaces pending_, dropping any unsent chunks of an earlier transfer.
    pending_ = storedNoteTransfer(*note, options_.strokesPerChunk, options_.zip);
    // The announcement and the first chunk; each acknowledgement brings the next.
    std::vector<Bytes> first(pending_.begin(), pending_.begin() + std::min<std::ptrdiff_t>(2, std::ssize(pending_)));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(first.size()));
    return first;
}

std::vector<Bytes> FakePenStoredNotes::acknowledged(ByteSpan ack)
{
    std::lock_guard guard(mutex_);
    // Acknowledgements shorter than 7 bytes are ignored and not recorded.
    if (ack.size() < 7)
        return {};
    // Records the 16-bit value at 4, byte 1 and byte 6 of the acknowledgement.
    acks_.push_back({pen::readUInt16LE(ack, 4), ack[1], ack[6]});
    // Byte 6 at zero ends the transfer and drops the chunks still pending; once all chunks are
    // sent, further acknowledgements get nothing.
    if (ack[6] == 0 || pending_.empty()) {
        pending_.clear();
        return {};
    }
    Bytes next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    return {std::move(next)};
}

std::vector<StoredNote> FakePenStoredNotes::notes() const
{
    std::lock_guard guard(mutex_);
    return notes_;
}

std::vector<FakePenStoredNotes::Ack> FakePenStoredNotes::acks() const
{
    std::lock_guard guard(mutex_);
    return acks_;
}

std::vector<FakePenStoredNotes::Deletion> FakePenStoredNotes::deletions() const
{
    std::lock_guard guard(mutex_);
    return deletions_;
}

namespace {

Bytes firmwarePieceRequest(std::uint8_t status, std::uint32_t offset)
{
    // A status byte followed by the 32-bit offset the pen asks for next, sent as an event.
    Bytes payload{status};
    pen::appendLE(payload, offset);
    return packets::event(CMD::REQ2_FW_FILE, payload);
}

} // namespace

std::shared_ptr<FakeFirmwareConsumer> FakeFirmwareConsumer::install(FakePen& pen, std::uint8_t permission,
                                                                    std::size_t piecesBeforeSilence,
                                                                    std::uint8_t startErrorCode)
{
    auto consumer = std::make_shared<FakeFirmwareConsumer>();
    // Weak, because the pen's table already holds this consumer and a strong link back would keep
    // both alive. For a pen not owned by a shared_ptr it stays empty, and sendAtEndOfImage then
    // sends nothing.
    consumer->pen_ = pen.weak_from_this();
    const auto self = consumer;
    pen.onRequest(CMD::REQ1_FW_FILE, [self, permission, startErrorCode](ByteSpan request) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        // Each start clears the image and the cancel flag, and takes the expected size from byte
        // 35 and the compression flag from byte 43.
        self->image_.clear();
        self->cancelled_ = false;
        self->expectedSize_ = pen::readUInt32LE(request, 3 + 32);
        self->compressed_ = pen::readUInt8(request, 3 + 40) == 1;
        // A start error is answered alone. A permission other than zero is answered without any
        // piece request, so the test must drive the next step.
        if (startErrorCode != 0)
            return {packets::answer(CMD::RES1_FW_FILE, startErrorCode, {})};
        std::vector<Bytes> replies{packets::answer(CMD::RES1_FW_FILE, 0, {permission})};
        if (permission == 0)
            replies.push_back(firmwarePieceRequest(0, 0));
        return replies;
    });
    pen.onRequest(CMD::RES2_FW_FILE, [self, piecesBeforeSilence](ByteSpan reply) -> std::vector<Bytes> {
        std::lock_guard guard(self->mutex_);
        const ByteSpan payload = reply.subspan(std::min<std::size_t>(4, reply.size()));
        // The reply's payload follows four header bytes; a non-zero status at byte 1 or a payload
        // under 14 bytes is ignored.
        if (reply.size() < 4 || reply[1] != 0 || payload.size() < 14)
            return {};
        if (payload[0] == 1) {
            self->cancelled_ = true;
            return {};
        }
        // The offset is at 1, the checksum at 5 and the chunk size at 6, with the data from 14 on.
        const std::uint32_t offset = pen::readUInt32LE(payload, 1);
        const std::uint32_t chunkSize = pen::readUInt32LE(payload, 6);
        const ByteSpan data = payload.subspan(14);
        // An offset at or past the expected size answers the request whose status said the image
        // is complete, so nothing more is asked.
        if (offset >= self->expectedSize_)
            return {}; // the reply to "finished"
        Bytes chunk(data.begin(), data.end());
        if (self->compressed_)
            chunk = pen::CompressUtil::uncompress(data, static_cast<std::uint16_t>(chunkSize)).data;
        // A wrong size or checksum is counted, but the chunk is still appended.
        if (chunk.size() != chunkSize || static_cast<std::uint8_t>(pen::byteSum(chunk)) != payload[5])
            ++self->checksumErrors_;
        self->image_.insert(self->image_.end(), chunk.begin(), chunk.end());
        // The next offset is the image's length, not the offset the reply carried. With an
        // expected size of 5000 and 2048-byte pieces, requests go for 2048 and 4096 with status 1,
        // then for 5000 with status 2.
        const auto next = static_cast<std::uint32_t>(self->image_.size());
        // After piecesBeforeSilence pieces the consumer stops asking, leaving the transfer
        // hanging.
        if (++self->pieces_ >= piecesBeforeSilence)
            return {};
        return {firmwarePieceRequest(next >= self->expectedSize_ ? 2 : 1, next)};
    });
    return consumer;
}

Bytes FakeFirmwareConsumer::image() const
{
    std::lock_guard guard(mutex_);
    return image_;
}

std::size_t FakeFirmwareConsumer::checksumErrors() const
{
    std::lock_guard guard(mutex_);
    return checksumErrors_;
}

bool FakeFirmwareConsumer::startCompressed() const
{
    std::lock_guard guard(mutex_);
    return compressed_;
}

bool FakeFirmwareConsumer::cancelled() const
{
    std::lock_guard guard(mutex_);
    return cancelled_;
}

void FakeFirmwareConsumer::askAgain()
{
    sendAtEndOfImage(1);
}

void FakeFirmwareConsumer::reportTaken()
{
    sendAtEndOfImage(2);
}

void FakeFirmwareConsumer::sendAtEndOfImage(std::uint8_t status)
{
    // The lock is released before sending, so nothing the delivery sets off has to wait on this
    // consumer's mutex.
    std::uint32_t end = 0;
    {
        std::lock_guard guard(mutex_);
        end = static_cast<std::uint32_t>(image_.size());
    }
    if (const auto pen = pen_.lock())
        pen->sendUnsolicited({firmwarePieceRequest(status, end)});
}

} // namespace quorvel::fakes
