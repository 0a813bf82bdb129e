#include "shell/AppLanguage.h"

#include "platform/UserDefaults.h"

namespace quorvel::shell {
namespace {
constexpr std::string_view kSupportingAppLanguage = "supportingAppLanguage";
constexpr std::string_view kDefaultLanguageDefined = "defaultLanguageDefined";
} // namespace

std::optional<AppLanguageEnum> appLanguageFromRaw(std::int64_t raw)
{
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

std::string chooseLaunchLanguage(platform::UserDefaults& defaults, const QStringList& uiLanguages)
{
    if (!defaults.boolForKey(kDefaultLanguageDefined)) {
        defaults.set(kSupportingAppLanguage, static_cast<std::int64_t>(firstLaunchLanguage(uiLanguages)));
        defaults.synchronize();
        defaults.set(kDefaultLanguageDefined, true);
        defaults.synchronize();
    }
    const auto stored = platform::valueAs<std::int64_t>(defaults.value(kSupportingAppLanguage));
    return std::string(languageCode(stored == 1 ? AppLanguageEnum::English : AppLanguageEnum::Korean));
}

} // namespace quorvel::shell
