/*
 * Guards one optional note and its failure flag with a mutex, so that set on the main thread and
 * admit and failed on the parsing queue always see a consistent pair. set clears the flag; failed
 * raises it only when the note is still current.
 */
#include "views/offline/NoteInFlight.h"

namespace quorvel::views {

void NoteInFlight::set(std::optional<OfflineNoteKey> note)
{
    std::lock_guard lock(mutex_);
    note_ = std::move(note);
    failed_ = false;
}

std::optional<OfflineNoteKey> NoteInFlight::admit(std::string_view mac) const
{
    std::lock_guard lock(mutex_);
    if (!note_ || failed_ || note_->mac != mac)
        return std::nullopt;
    return note_;
}

void NoteInFlight::failed(const OfflineNoteKey& note)
{
    std::lock_guard lock(mutex_);
    if (note_ == note)
        failed_ = true;
}

} // namespace quorvel::views
