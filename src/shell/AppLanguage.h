#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

// The interface language the user chose, as stored under "supportingAppLanguage".
enum class AppLanguageEnum : std::int64_t { Korean = 0, English = 1 };

std::optional<AppLanguageEnum> appLanguageFromRaw(std::int64_t raw);
std::string_view languageCode(AppLanguageEnum language);  // "ko", "en"

// First launch: Korean only when the system's first preferred language is exactly "ko-KR".
AppLanguageEnum firstLaunchLanguage(const QStringList& uiLanguages);

// The language stored under "supportingAppLanguage": English only when it is the integer 1, Korean
// for any other value, another type or none.
AppLanguageEnum storedAppLanguage(const platform::UserDefaults& defaults);

// The launch's choice: stores the first launch's language once, then answers the code of the stored
// language to apply.
std::string chooseLaunchLanguage(platform::UserDefaults& defaults, const QStringList& uiLanguages);

} // namespace quorvel::shell
