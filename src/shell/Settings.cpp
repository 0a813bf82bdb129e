/*
 * Reads stored settings through platform::UserDefaults and converts pen MAC texts between their
 * plain and display forms. A folder setting may hold a file URL or a plain path, and both come
 * back as a filesystem path. The display form of a MAC is cut into pieces with substring(), which
 * counts code points rather than bytes.
 */
#include "shell/Settings.h"

#include "shell/NamesAndKeys.h"
#include "shell/TextHelpers.h"

#include <QUrl>

#include <algorithm>
#include <cctype>

namespace quorvel::shell {

void registerDefaultSettings(platform::UserDefaults& defaults)
{
    defaults.registerDefaults({
        {std::string(defaultsKey::isStartUpProgram), true},
        {std::string(defaultsKey::isCancelButtonMinimizeApplication), true},
        {std::string(defaultsKey::goToTavoVCWhenTavoConnected), true},
        {std::string(defaultsKey::isAutoSynchronizeOn), true},
        {std::string(defaultsKey::notiWhenDeviceConnected), true},
        {std::string(defaultsKey::isBattryLevelNotiOn), true},
    });
}

std::string lastLoginAccountOrGuest(const platform::UserDefaults& defaults)
{
    return defaults.stringForKey(defaultsKey::lastLoginAccount).value_or(std::string(Guest));
}

std::optional<std::filesystem::path> storedFolder(const platform::UserDefaults& defaults, std::string_view key)
{
    const auto text = defaults.stringForKey(key);
    // An empty stored text counts as no folder, so an erased setting gives none rather than an
    // empty path.
    if (!text || text->empty())
        return std::nullopt;
    const QUrl url(QString::fromStdString(*text));
    // Anything QUrl does not take as a file URL, such as a bare "/home/a/b" with no scheme, is
    // kept verbatim as the path.
    return url.isLocalFile() ? std::filesystem::path(url.toLocalFile().toStdString()) : std::filesystem::path(*text);
}

std::optional<std::filesystem::path> tavoPenDataDestination(const platform::UserDefaults& defaults)
{
    return storedFolder(defaults, defaultsKey::tavoPenDataDestination);
}

std::string penPasswordKey(std::string_view account, std::string_view plainMac)
{
    std::string key;
    // The extra 10 is the separators: "_" plus "_password" is ten characters.
    key.reserve(account.size() + plainMac.size() + 10);
    key.append(account).append("_").append(plainMac).append("_password");
    return key;
}

std::string macDisplayText(std::string_view plainMac)
{
    std::string upper(plainMac);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string shown;
    // Pieces of two characters joined by colons: "a1b2c3" becomes "A1B2C3" and then "A1:B2:C3",
    // while "abc" gives "AB:C".
    for (std::size_t start = 0; start < upper.size(); start += 2) {
        if (start > 0)
            shown += ':';
        shown += substring(upper, start, 2);
    }
    return shown;
}

std::string macPlainText(std::string_view displayedMac)
{
    std::string plain;
    plain.reserve(displayedMac.size());
    // Drops every colon and lowers the rest, so macPlainText(macDisplayText(m)) gives m back for a
    // lower-case m without colons.
    for (const unsigned char c : displayedMac) {
        if (c != ':')
            plain += static_cast<char>(std::tolower(c));
    }
    return plain;
}

} // namespace quorvel::shell
