/*
 * Builds note server JSON texts for tests: noteAttributeJson writes one notebook object with its
 * URLs derived from the title, and noteServerJson wraps such objects in the list response with its
 * time field.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::store::test {

// One notebook object of the note server's list, with every key; extra text goes in verbatim.
inline std::string noteAttributeJson(std::int64_t section, std::int64_t owner, std::int64_t note, const std::string& title,
                                     const std::string& extra = {})
{
    // The title is pasted unescaped, so it must hold no quote or backslash; extra lands after
    // can_msk and before the closing brace, so it must begin with a comma.
    return R"({"di_end_date":1700000000,"di_url":"https://di/)" + title + R"(","app_version":"2.1","updated":1.5,)" +
           R"("section_id":)" + std::to_string(section) + R"(,"note_id":)" + std::to_string(note) +
           R"(,"owner_id":)" + std::to_string(owner) +
           R"(,"resource":{"thumbnail":"https://notes/)" + title + R"(.png","zipfile_size":10.5,"zipimage_size":2,)" +
           R"("thumbnail_size":3,"zipimage":"https://notes/)" + title + R"(.img","zipfile":"https://notes/)" + title +
           R"(.zip"},"di_file_type":"pdf","isProduction":false,"title":")" + title + R"(","can_msk":true)" + extra + "}";
}

inline std::string noteServerJson(const std::vector<std::string>& attributes)
{
    std::string list;
    for (const std::string& attribute : attributes)
        list += (list.empty() ? "" : ",") + attribute;
    return R"({"time":1700000000.25,"attributes":[)" + list + "]}";
}

} // namespace quorvel::store::test
