/*
 * UTF-8 text helpers: JSON parsing that first checks that the bytes are valid UTF-8, and
 * code-point substrings built on a walk that turns code-point indexes into byte offsets.
 */
#include "shell/TextHelpers.h"

#include "platform/Trace.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace quorvel::shell {
namespace {

bool isUtf8(std::string_view text)
{
    // Stateless means only this text is judged; the decoded string is thrown away and only
    // hasError() counts.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// Byte offset of the code point `index`, or the text's size when it has fewer.
std::size_t byteOffset(std::string_view text, std::size_t index)
{
    std::size_t offset = 0;
    // Each step passes one lead byte and then any continuation bytes (10xxxxxx). For "aéb" (61 C3
    // A9 62) and index 2, the offset goes to 1 after 'a', then to 2, and skips A9 to reach 3.
    for (; offset < text.size() && index > 0; --index) {
        ++offset;
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

} // namespace

std::optional<nlohmann::json> toJSON(std::string_view text)
{
    if (!isUtf8(text)) {
        platform::trace("[toJSON()] data is nil");
        return std::nullopt;
    }
    // With exceptions off, a parse error gives a discarded value instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string substring(std::string_view text, std::size_t start, std::size_t length)
{
    const std::size_t from = byteOffset(text, start);
    const std::string_view rest = text.substr(from);
    // The length is measured from the start's offset, so it counts code points too; byteOffset
    // never passes the size, so neither substr can throw.
    return std::string(rest.substr(0, byteOffset(rest, length)));
}

} // namespace quorvel::shell
