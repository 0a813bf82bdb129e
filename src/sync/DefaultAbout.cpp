/*
 * Builds the language information every page carries: the interface language's tag first, then the
 * system's first preferred language. The settings overload gathers both and hands them to the pure
 * overload.
 */
#include "sync/DefaultAbout.h"

#include "platform/UserDefaults.h"
#include "shell/AppLanguage.h"

#include <QLocale>
#include <QStringList>

namespace quorvel::sync {
namespace {
constexpr std::int64_t kEnglish = 1;
} // namespace

About makeDefaultAbout(std::int64_t supportingAppLanguage, const std::vector<std::string>& systemLanguages)
{
    About about;
    // Only 1 gives "en-US". Any other value, 0 included, gives "ko-KR".
    about.language.emplace_back(supportingAppLanguage == kEnglish ? "en-US" : "ko-KR");
    // With no preferred language the list keeps its one entry rather than an empty text.
    if (!systemLanguages.empty())
        about.language.push_back(systemLanguages.front());
    return about;
}

About makeDefaultAbout(const platform::UserDefaults& defaults)
{
    const auto language = shell::storedAppLanguage(defaults);
    // Only the first entry of Qt's list is passed on, so the pure overload sees at most one system
    // language.
    const QStringList system = QLocale::system().uiLanguages();
    std::vector<std::string> languages;
    if (!system.isEmpty())
        languages.push_back(system.front().toStdString());
    return makeDefaultAbout(static_cast<std::int64_t>(language), languages);
}

} // namespace quorvel::sync
