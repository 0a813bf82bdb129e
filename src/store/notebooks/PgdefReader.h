#pragma once

#include "store/notebooks/NotebookDefinition.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace quorvel::store {

// Parses pgdef text as UTF-8 without a DTD: entities other than XML's own stay unexpanded, and
// nothing outside the text is ever loaded. A text that is not well-formed keeps what was read
// before the fault.
void loadPgdefText(pugi::xml_document& document, std::string_view text);

NoteData readPgdefText(std::string_view text);

// Reads a pgdef file; nothing when it cannot be read or is not UTF-8 text.
std::optional<NoteData> readPgdefFile(const std::filesystem::path& path);

} // namespace quorvel::store
