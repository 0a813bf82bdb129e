#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::store {

struct NoteServerNoteData;

// The file links of one notebook on the note server.
struct NoteResource {
    std::string thumbnail;
    double zipfile_size = 0;
    double zipimage_size = 0;
    double thumbnail_size = 0;
    std::string zipimage;
    std::string zipfile;
};

// One notebook of the note server's list.
struct NoteAttribute {
    std::int64_t di_end_date = 0;
    std::string di_url;
    std::string app_version;
    double updated = 0;
    std::int64_t section_id = 0;
    std::int64_t note_id = 0;
    std::int64_t owner_id = 0;
    NoteResource resource;
    std::string di_file_type;
    bool isProduction = true;
    std::string title;
    bool can_msk = false;
};

// The note server's reply: its notebooks in the server's order.
struct NoteServerData {
    double time = 0;
    std::vector<NoteAttribute> attributes;
};

// Every key is required with its own JSON type; a null, a missing or mistyped key anywhere
// fails the whole reply. Integers are read exactly, never through a double.
void from_json(const nlohmann::json& json, NoteResource& resource);
void from_json(const nlohmann::json& json, NoteAttribute& attribute);
void from_json(const nlohmann::json& json, NoteServerData& data);
void to_json(nlohmann::json& json, const NoteResource& resource);
void to_json(nlohmann::json& json, const NoteAttribute& attribute);
void to_json(nlohmann::json& json, const NoteServerData& data);

// The decoded reply, or nothing with the reason in error.
std::optional<NoteServerData> decodeNoteServerData(std::string_view body, std::string* error = nullptr);

// The stored records of a reply: one per notebook, numbered by position from 0.
std::vector<NoteServerNoteData> noteServerNoteDataList(const NoteServerData& data);

} // namespace quorvel::store
