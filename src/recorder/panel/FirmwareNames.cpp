/*
 * Builds the download address of a firmware file from the list's location, and picks the name the
 * downloaded file is saved under. firmwareFileUrl splits the location at '/' and refuses it when
 * isSafeSegment refuses any segment. It percent-encodes the rest and parses base plus path
 * strictly. firmwareFileName reads Content-Disposition through headerParameters, preferring a
 * UTF-8 "filename*" (via extendedValue) over a plain "filename", and otherwise uses the address's
 * last segment. It then keeps only what follows the last '/' and requires a safe leaf name in
 * valid UTF-8.
 */
#include "recorder/panel/FirmwareNames.h"

#include "pen/wire/Bytes.h"
#include "platform/LeafName.h"

#include <algorithm>
#include <vector>

namespace quorvel::recorder {
namespace {

// Refuses a segment that names nothing, the current folder or the parent, or that holds a byte
// below 0x20, DEL or a backslash; '/' cannot occur because the caller splits on it.
bool isSafeSegment(std::string_view segment)
{
    if (segment.empty() || segment == "." || segment == "..")
        return false;
    return std::none_of(segment.begin(), segment.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '\\';
    });
}

// The parameters of a header value such as attachment; filename="a;b.bin", by lower-case name.
// Quoted values keep their text without the quotes and escapes.
std::vector<std::pair<std::string, std::string>> headerParameters(std::string_view value)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // Parameters begin after the first ';', so the disposition type before it is skipped; a value
    // with no ';' gives an empty list.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        const std::size_t equals = value.find_first_of("=;", at);
        // A piece with no '=' before the next ';' is skipped: `at` becomes that ';', or npos,
        // which ends the loop.
        if (equals == std::string_view::npos || value[equals] == ';') {
            at = equals;
            continue;
        }
        std::string name(value.substr(at, equals - at));
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        // Names are lower-cased so that "FileName" matches "filename".
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string text;
        at = equals + 1;
        // A quoted value keeps the character after each backslash literally, and a ';' inside the
        // quotes does not end it. For example, filename="a\"b;c" gives a"b;c. An unterminated
        // quote takes the text to the end.
        if (at < value.size() && value[at] == '"') {
            for (++at; at < value.size() && value[at] != '"'; ++at) {
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                text += value[at];
            }
            // Anything between the closing quote and the next ';' is dropped.
            at = value.find(';', at);
        } else {
            // An unquoted value runs to the next ';' or to the end, with trailing blanks trimmed.
            const std::size_t end = value.find(';', at);
            text = std::string(value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            at = end;
        }
        parameters.emplace_back(std::move(name), std::move(text));
    }
    return parameters;
}

// An extended value: charset'language'percent-encoded bytes; only UTF-8 is taken.
std::optional<std::string> extendedValue(std::string_view value)
{
    // Both quotes are needed, or there is no value. For "UTF-8''a%20b.bin", charsetEnd is 5 and
    // languageEnd is 6, the charset is "utf-8", and "a%20b.bin" decodes to "a b.bin"; the language
    // is ignored.
    const std::size_t charsetEnd = value.find('\'');
    const std::size_t languageEnd = charsetEnd == std::string_view::npos ? charsetEnd : value.find('\'', charsetEnd + 1);
    if (languageEnd == std::string_view::npos)
        return std::nullopt;
    std::string charset(value.substr(0, charsetEnd));
    std::transform(charset.begin(), charset.end(), charset.begin(), [](unsigned char c) { return std::tolower(c); });
    if (charset != "utf-8")
        return std::nullopt;
    const QByteArray encoded(value.data() + languageEnd + 1, static_cast<qsizetype>(value.size() - languageEnd - 1));
    // The decoded bytes are not checked here; firmwareFileName checks for UTF-8 later.
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}

std::optional<std::string> dispositionFileName(const QByteArray& header)
{
    std::optional<std::string> plain;
    // A usable "filename*" returns at once wherever it stands. Otherwise the first plain
    // "filename" wins. A "filename*" in another charset is passed over.
    for (const auto& [name, value] : headerParameters(std::string_view(header.constData(), header.size()))) {
        if (name == "filename*") {
            if (auto extended = extendedValue(value))
                return extended;
        } else if (name == "filename" && !plain) {
            plain = value;
        }
    }
    return plain;
}

} // namespace

std::optional<QUrl> firmwareFileUrl(std::string_view base, std::string_view location)
{
    QByteArray path;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = location.find('/', start);
        // The segment runs to the next '/' or to the end. An empty location, or a leading,
        // trailing or doubled '/', yields an empty segment and so no address.
        const std::string_view segment = location.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!isSafeSegment(segment))
            return std::nullopt;
        path += '/' + QByteArray(segment.data(), static_cast<qsizetype>(segment.size())).toPercentEncoding();
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    // StrictMode makes a malformed base fail validation rather than being repaired.
    const QUrl url = QUrl::fromEncoded(QByteArray(base.data(), static_cast<qsizetype>(base.size())) + path,
                                       QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<std::string> firmwareFileName(const QByteArray& contentDisposition, const QUrl& url)
{
    std::string name = dispositionFileName(contentDisposition)
                           .value_or(url.fileName(QUrl::FullyDecoded).toStdString());
    // A header name can still hold '/'; only the part after the last one is kept, so "x/../fw.bin"
    // becomes "fw.bin".
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (!platform::isSafeLeafName(name) || !pen::isValidUtf8(name))
        return std::nullopt;
    return name;
}

} // namespace quorvel::recorder
