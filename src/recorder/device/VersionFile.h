#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// The device's version file below its volume root: lines of an item name in brackets and its value,
// such as "[SoftwareVersion]1.0.5".
inline constexpr std::string_view tavoVersionFilePath = "System/ver.txt";
// A version file is a few lines; anything larger is not one.
inline constexpr std::size_t maxTavoVersionFileBytes = 64 * 1024;

// The whole version file as UTF-8 text; none (traced) when it is missing, not a plain file, larger
// than 64 KiB or not UTF-8.
std::optional<std::string> readTavoVersionFile(const std::filesystem::path& volume);

// The "SoftwareVersion" value of a version file's text, the last one when there are several; none
// when no line names it. Blanks and "[" are dropped from each line, which is then read as key "]"
// value; a line without "]" is skipped.
std::optional<std::string> tavoVersionTextFileParser(std::string_view text);

} // namespace quorvel::recorder
