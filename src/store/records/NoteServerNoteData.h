#pragma once

#include <cstdint>
#include <string>

namespace quorvel::store {

// One notebook of the note server's list; noteNumber is its position in the reply that wrote it.
struct NoteServerNoteData {
    std::int64_t noteNumber = 0;
    std::int64_t di_end_date = 0;
    std::string di_url;
    std::string app_version;
    double updated = 0;
    std::int64_t section_id = 0;
    std::int64_t note_id = 0;
    std::int64_t owner_id = 0;
    std::string thumbnail;
    double thumbnail_size = 0;
    std::string zipfile;
    double zipfile_size = 0;
    std::string zipimage;
    double zipimage_size = 0;
    std::string di_file_type;
    bool isProduction = true;
    std::string title;
    bool can_msk = false;

    bool operator==(const NoteServerNoteData&) const = default;
};

} // namespace quorvel::store
