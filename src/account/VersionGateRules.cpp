/*
 * Pure functions on the texts the storage service sends. They check version texts, compare
 * versions through QVersionNumber, extract an https store page from a store link and combine these
 * into the launch decision. They also build the update's file name and storage path.
 */
#include "account/VersionGateRules.h"

#include <QVersionNumber>

#include <algorithm>

namespace quorvel::account {
namespace {

constexpr std::size_t kMaximumVersionLength = 64;

bool isVersionCharacter(char c)
{
    // Only ASCII letters, digits, '.', '_' and '-' pass; with ".." also refused, such a text
    // cannot form a path separator or an upward step.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
           c == '-';
}

QVersionNumber versionNumber(std::string_view text)
{
    // normalized() drops trailing zero segments, so "1.2.0" and "1.2" compare equal.
    return QVersionNumber::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).normalized();
}

std::string_view withoutLeadingUnderscores(std::string_view text)
{
    const std::size_t first = text.find_first_not_of('_');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

} // namespace

bool isUsableVersionText(std::string_view version)
{
    return !version.empty() && version.size() <= kMaximumVersionLength &&
           std::ranges::all_of(version, isVersionCharacter) && version.find("..") == std::string_view::npos;
}

bool isNewerVersion(std::string_view current, std::string_view latest)
{
    const QVersionNumber latestNumber = versionNumber(latest);
    // A latest text with no leading number parses to a null version and is never newer.
    return !latestNumber.isNull() && QVersionNumber::compare(versionNumber(current), latestNumber) < 0;
}

std::optional<QUrl> storePageOfLink(std::string_view link)
{
    std::string_view page = withoutLeadingUnderscores(link);
    if (const std::size_t cut = page.find('_'); cut != std::string_view::npos)
        page = withoutLeadingUnderscores(page.substr(cut + 1));
    const QUrl url(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

GateDecision decideAfterStoreLink(std::string_view storeLink, std::string_view latestVersion,
                                  std::string_view currentVersion)
{
    // A store link that names an https page means the program is no longer supported, whatever the
    // versions say.
    if (!storeLink.empty() && storePageOfLink(storeLink))
        return GateDecision::notSupported;
    // For example, latest "1.10" with current "1.9" offers the update, while an empty, equal or
    // older latest lets the launch go on.
    if (latestVersion.empty() || latestVersion == currentVersion || !isNewerVersion(currentVersion, latestVersion))
        return GateDecision::continueLaunch;
    return GateDecision::offerUpdate;
}

std::string updateFileName(std::string_view version, std::string_view suffix)
{
    // Version "2.1" with suffix ".zip" gives "Quorvel_2.1.zip".
    return "Quorvel_" + std::string(version) + std::string(suffix);
}

std::string updateStoragePath(std::string_view version, std::string_view suffix)
{
    return "tessam_common/" + updateFileName(version, suffix);
}

} // namespace quorvel::account
