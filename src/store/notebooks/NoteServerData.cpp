/*
 * Decodes the note server's JSON reply into NoteServerData with nlohmann::json, encodes it back,
 * and flattens it into one NoteServerNoteData record per notebook. The from_json overloads read
 * each field through required and the typed read helpers, which throw DecodeError at the first
 * missing, null or mistyped key. decodeNoteServerData catches that error and parse errors alike
 * and turns them into an empty result with a reason. The to_json overloads write the same keys,
 * and nlohmann finds the nested overloads through argument-dependent lookup.
 */
#include "store/notebooks/NoteServerData.h"

#include "store/records/NoteServerNoteData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

using nlohmann::json;

namespace quorvel::store {

namespace {

// A distinct type keeps decoding failures apart from other runtime errors, while it is still
// caught as a std::exception.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const json& required(const json& object, const char* key)
{
    // Checking the type first turns a lookup on a non-object into a readable reason. One case is
    // an element of "attributes" that is a number.
    if (!object.is_object())
        throw DecodeError(std::string("expected an object holding \"") + key + "\"");
    const auto found = object.find(key);
    if (found == object.end())
        throw DecodeError(std::string("missing key \"") + key + "\"");
    // A null counts as absent, because every field must hold a value of its own type.
    if (found->is_null())
        throw DecodeError(std::string("null for key \"") + key + "\"");
    return *found;
}

void read(const json& object, const char* key, std::string& into)
{
    const json& value = required(object, key);
    if (!value.is_string())
        throw DecodeError(std::string("\"") + key + "\" is not a string");
    into = value.get_ref<const std::string&>();
}

void read(const json& object, const char* key, bool& into)
{
    const json& value = required(object, key);
    if (!value.is_boolean())
        throw DecodeError(std::string("\"") + key + "\" is not true or false");
    into = value.get<bool>();
}

void read(const json& object, const char* key, double& into)
{
    const json& value = required(object, key);
    if (!value.is_number())
        throw DecodeError(std::string("\"") + key + "\" is not a number");
    // Integers and floats are both accepted here, so 12 reads as 12.0.
    into = value.get<double>();
}

// Exact: a whole number within 64 bits, also when written with a fraction of zero.
void read(const json& object, const char* key, std::int64_t& into)
{
    const json& value = required(object, key);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Signed integers are taken as they are, whatever their sign.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        into = value.get<std::int64_t>();
        return;
    }
    // nlohmann stores non-negative literals as unsigned. Those above the largest int64 are refused
    // rather than wrapped.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
        into = static_cast<std::int64_t>(value.get<std::uint64_t>());
        return;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Both bounds are exact in a double, so a value in [-2^63, 2^63) converts without
        // overflow. For example, 5.0 reads as 5, while 5.5 and 1e19 are refused.
        if (std::trunc(number) == number && number >= -kLimit && number < kLimit) {
            into = static_cast<std::int64_t>(number);
            return;
        }
    }
    throw DecodeError(std::string("\"") + key + "\" is not a 64-bit integer");
}

} // namespace

void from_json(const json& object, NoteResource& resource)
{
    read(object, "thumbnail", resource.thumbnail);
    read(object, "zipfile_size", resource.zipfile_size);
    read(object, "zipimage_size", resource.zipimage_size);
    read(object, "thumbnail_size", resource.thumbnail_size);
    read(object, "zipimage", resource.zipimage);
    read(object, "zipfile", resource.zipfile);
}

void from_json(const json& object, NoteAttribute& attribute)
{
    read(object, "di_end_date", attribute.di_end_date);
    read(object, "di_url", attribute.di_url);
    read(object, "app_version", attribute.app_version);
    read(object, "updated", attribute.updated);
    read(object, "section_id", attribute.section_id);
    read(object, "note_id", attribute.note_id);
    read(object, "owner_id", attribute.owner_id);
    // The nested object also goes through required, so a missing or null "resource" fails like any
    // other key.
    from_json(required(object, "resource"), attribute.resource);
    read(object, "di_file_type", attribute.di_file_type);
    read(object, "isProduction", attribute.isProduction);
    read(object, "title", attribute.title);
    read(object, "can_msk", attribute.can_msk);
}

void from_json(const json& object, NoteServerData& data)
{
    read(object, "time", data.time);
    const json& attributes = required(object, "attributes");
    if (!attributes.is_array())
        throw DecodeError("\"attributes\" is not an array");
    // Clearing first means that decoding into a reused object replaces its list rather than
    // appending to it.
    data.attributes.clear();
    data.attributes.reserve(attributes.size());
    for (const json& attribute : attributes)
        from_json(attribute, data.attributes.emplace_back());
}

void to_json(json& object, const NoteResource& resource)
{
    object = {{"thumbnail", resource.thumbnail},         {"zipfile_size", resource.zipfile_size},
              {"zipimage_size", resource.zipimage_size}, {"thumbnail_size", resource.thumbnail_size},
              {"zipimage", resource.zipimage},           {"zipfile", resource.zipfile}};
}

void to_json(json& object, const NoteAttribute& attribute)
{
    object = {{"di_end_date", attribute.di_end_date}, {"di_url", attribute.di_url},
              {"app_version", attribute.app_version}, {"updated", attribute.updated},
              {"section_id", attribute.section_id},   {"note_id", attribute.note_id},
              {"owner_id", attribute.owner_id},       {"resource", attribute.resource},
              {"di_file_type", attribute.di_file_type}, {"isProduction", attribute.isProduction},
              {"title", attribute.title},             {"can_msk", attribute.can_msk}};
}

void to_json(json& object, const NoteServerData& data)
{
    // The list is written by calling the NoteAttribute overload on each element, in order.
    object = {{"time", data.time}, {"attributes", data.attributes}};
}

std::optional<NoteServerData> decodeNoteServerData(std::string_view body, std::string* error)
{
    try {
        NoteServerData data;
        // json::parse throws on malformed text. A throw from either step skips the return, so no
        // partly filled data leaves the function.
        from_json(json::parse(body), data);
        return data;
    } catch (const std::exception& failure) {  // parse errors and DecodeError alike
        // A null error pointer means the caller only wants to know whether decoding worked.
        if (error)
            *error = failure.what();
        return std::nullopt;
    }
}

std::vector<NoteServerNoteData> noteServerNoteDataList(const NoteServerData& data)
{
    std::vector<NoteServerNoteData> notes;
    notes.reserve(data.attributes.size());
    for (const NoteAttribute& attribute : data.attributes) {
        NoteServerNoteData& note = notes.emplace_back();
        // This is the notebook's position in the server's list, counted from 0, so the third
        // notebook gets 2. The resource's links and sizes are copied flat into the record.
        note.noteNumber = static_cast<std::int64_t>(notes.size() - 1);
        note.di_end_date = attribute.di_end_date;
        note.di_url = attribute.di_url;
        note.app_version = attribute.app_version;
        note.updated = attribute.updated;
        note.section_id = attribute.section_id;
        note.note_id = attribute.note_id;
        note.owner_id = attribute.owner_id;
        note.thumbnail = attribute.resource.thumbnail;
        note.thumbnail_size = attribute.resource.thumbnail_size;
        note.zipfile = attribute.resource.zipfile;
        note.zipfile_size = attribute.resource.zipfile_size;
        note.zipimage = attribute.resource.zipimage;
        note.zipimage_size = attribute.resource.zipimage_size;
        note.di_file_type = attribute.di_file_type;
        note.isProduction = attribute.isProduction;
        note.title = attribute.title;
        note.can_msk = attribute.can_msk;
    }
    return notes;
}

} // namespace quorvel::store
