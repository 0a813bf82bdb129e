/*
 * Picks the interface language at launch. On the first run it stores Korean or English, taken from
 * the system's preferred list, and then marks the choice as made. Every run then reads the stored
 * integer back and turns it into "en" or "ko".
 */
#include "shell/AppLanguage.h"

#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"

namespace quorvel::shell {

std::optional<AppLanguageEnum> appLanguageFromRaw(std::int64_t raw)
{
    // Only the enum's two raw values map back; 2 or -1 give none.
    if (raw == 0 || raw == 1)
        return static_cast<AppLanguageEnum>(raw);
    return std::nullopt;
}

std::string_view languageCode(AppLanguageEnum language)
{
    return language == AppLanguageEnum::English ? "en" : "ko";
}

AppLanguageEnum firstLaunchLanguage(const QStringList& uiLanguages)
{
    if (!uiLanguages.isEmpty() && uiLanguages.front() == QLatin1String("ko-KR"))
        return AppLanguageEnum::Korean;
    return AppLanguageEnum::English;
}

AppLanguageEnum storedAppLanguage(const platform::UserDefaults& defaults)
{
    const auto stored = platform::valueAs<std::int64_t>(defaults.value(defaultsKey::supportingAppLanguage));
    return stored == 1 ? AppLanguageEnum::English : AppLanguageEnum::Korean;
}

std::string chooseLaunchLanguage(platform::UserDefaults& defaults, const QStringList& uiLanguages)
{
    // The flag is written only after the language has been stored and synchronized, so a run that
    // stops between the two leaves the flag unset and the next launch chooses again.
    if (!defaults.boolForKey(defaultsKey::defaultLanguageDefined)) {
        defaults.set(defaultsKey::supportingAppLanguage, static_cast<std::int64_t>(firstLaunchLanguage(uiLanguages)));
        defaults.synchronize();
        defaults.set(defaultsKey::defaultLanguageDefined, true);
        defaults.synchronize();
    }
    return std::string(languageCode(storedAppLanguage(defaults)));
}

} // namespace quorvel::shell
