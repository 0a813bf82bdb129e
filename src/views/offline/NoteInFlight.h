#pragma once

#include "views/offline/OfflineNoteKey.h"

#include <mutex>
#include <optional>
#include <string_view>

namespace quorvel::views {

// The note whose chunks a pen is sending. The transfer sets it on the main thread before it asks
// the pen for the note; the chunk closure reads it on the pen's parsing queue.
class NoteInFlight {
public:
    // A new note (or none) starts with no failed chunk.
    void set(std::optional<OfflineNoteKey> note);
    // The note a chunk from `mac` belongs to: none without a note in flight, for another pen, and
    // once a chunk of the note could not be stored.
    std::optional<OfflineNoteKey> admit(std::string_view mac) const;
    // A chunk of `note` was not stored: its later chunks are not taken either.
    void failed(const OfflineNoteKey& note);

private:
    mutable std::mutex mutex_;
    std::optional<OfflineNoteKey> note_;
    bool failed_ = false;
};

} // namespace quorvel::views
