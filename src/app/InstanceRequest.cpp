/*
 * Builds and reads the one-line requests a later start sends to the running instance, and derives
 * that request from the start's arguments. A link that fails the printable-ASCII test or the
 * length limit is sent as activate instead.
 */
#include "app/InstanceRequest.h"

#include "app/UrlScheme.h"

namespace quorvel::app {
namespace {

constexpr QByteArrayView kActivate = "activate";
constexpr QByteArrayView kOpen = "open ";

// Encoded links are printable ASCII without blanks; anything else is no link we sent.
bool isEncodedLink(QByteArrayView text)
{
    // An empty link is rejected, so "open " alone never parses.
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

} // namespace

QByteArray instanceRequestLine(const InstanceRequest& request)
{
    if (request.kind == InstanceRequest::Kind::open) {
        const QByteArray line = kOpen.toByteArray() + request.url.toLatin1() + '\n';
        // With the five-byte prefix and the newline, a link of at most 8186 bytes fits the
        // 8192-byte limit; a longer or unprintable one falls through to activate.
        if (line.size() <= kMaxInstanceLineBytes && isEncodedLink(request.url.toLatin1()))
            return line;
    }
    return kActivate.toByteArray() + '\n';
}

std::optional<InstanceRequest> parseInstanceRequest(QByteArrayView line)
{
    // Only the exact text activate matches; a trailing blank makes the line unknown.
    if (line == kActivate)
        return InstanceRequest{};
    if (!line.startsWith(kOpen))
        return std::nullopt;
    const QByteArrayView link = line.sliced(kOpen.size());
    if (!isEncodedLink(link))
        return std::nullopt;
    const QString text = QString::fromLatin1(link);
    if (!quorvelURL(text))
        return std::nullopt;
    return InstanceRequest{InstanceRequest::Kind::open, text};
}

InstanceRequest requestFromArguments(const QStringList& arguments)
{
    // toEncoded gives the percent-encoded form, which is ASCII, so the Latin-1 conversion loses
    // nothing.
    if (const std::optional<QUrl> url = quorvelURLArgument(arguments))
        return InstanceRequest{InstanceRequest::Kind::open, QString::fromLatin1(url->toEncoded())};
    return InstanceRequest{};
}

} // namespace quorvel::app
