/*
 * Reads the device's version file and extracts its software version. The file is read only up to a
 * size limit and must be valid UTF-8. The text is split into non-empty lines, and each line is
 * searched for the SoftwareVersion key.
 */
#include "recorder/device/VersionFile.h"

#include "pen/wire/Bytes.h"
#include "platform/PlainFile.h"
#include "platform/Trace.h"
#include "recorder/device/TavoRecords.h"

#include <algorithm>
#include <vector>

using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

// The newline characters a text line ends at: line feed to carriage return, NEL, and the Unicode
// line and paragraph separators, in UTF-8.
std::size_t newlineLength(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    // Bytes 0x0A to 0x0D are line feed, vertical tab, form feed and carriage return; a CRLF
    // therefore counts as two breaks, with an empty line between them.
    if (byte >= 0x0A && byte <= 0x0D)
        return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\x85"))
        return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
        return 3;
    return 0;
}

std::vector<std::string_view> nonEmptyLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = newlineLength(text, at)) {
            // Empty pieces between adjacent breaks are dropped, so blank lines never reach the
            // parser.
            if (at > start)
                lines.push_back(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

std::optional<std::string> readTavoVersionFile(const std::filesystem::path& volume)
{
    const std::filesystem::path file = volume / tavoVersionFilePath;
    std::string error;
    const auto prefix = platform::readPlainFilePrefix(file, maxTavoVersionFileBytes, error);
    // A prefix that stopped at the limit or is not UTF-8 gets its own error text; any error text,
    // whether set here or by the reader, leads to the trace and no result.
    if (prefix && !prefix->complete)
        error = "larger than " + std::to_string(maxTavoVersionFileBytes) + " bytes";
    else if (prefix && !pen::isValidUtf8(prefix->bytes))
        error = "not UTF-8 text";
    if (!error.empty()) {
        trace("readTavoVersionFile error:", file.string(), error);
        return std::nullopt;
    }
    return prefix->bytes;
}

std::optional<std::string> tavoVersionTextFileParser(std::string_view text)
{
    const std::string_view wanted = recorder::text(TavoVersionInfoEnum::SoftwareVersion);
    std::optional<std::string> version;
    for (const std::string_view line : nonEmptyLines(text)) {
        std::string kept(line);
        // "[Software Version] 1.0.5" becomes "SoftwareVersion]1.0.5", which splits into the key
        // "SoftwareVersion" and the value "1.0.5".
        std::erase(kept, ' ');
        std::erase(kept, '[');
        const std::size_t close = kept.find(']');
        if (close == std::string::npos)
            continue;  // no value: the other lines still count
        const std::size_t end = kept.find(']', close + 1);
        if (std::string_view(kept).substr(0, close) == wanted)
            version = kept.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
    }
    if (!version)
        trace("tavoVersionTextFileParser: no", wanted, "in the version file");
    return version;
}

} // namespace quorvel::recorder
