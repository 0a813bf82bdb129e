#include "sync/DefaultAbout.h"

#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"

#include <QLocale>
#include <QStringList>

namespace quorvel::sync {
namespace {
constexpr std::int64_t kEnglish = 1;
} // namespace

About makeDefaultAbout(std::int64_t supportingAppLanguage, const std::vector<std::string>& systemLanguages)
{
    About about;
    about.language.emplace_back(supportingAppLanguage == kEnglish ? "en-US" : "ko-KR");
    // With no preferred language the list keeps its one entry rather than an empty text.
    if (!systemLanguages.empty())
        about.language.push_back(systemLanguages.front());
    return about;
}

About makeDefaultAbout()
{
    const auto language = platform::valueAs<std::int64_t>(platform::UserDefaults::standard()->value(shell::defaultsKey::supportingAppLanguage));
    const QStringList system = QLocale::system().uiLanguages();
    std::vector<std::string> languages;
    if (!system.isEmpty())
        languages.push_back(system.front().toStdString());
    return makeDefaultAbout(language.value_or(0), languages);
}

} // namespace quorvel::sync
