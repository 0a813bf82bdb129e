#pragma once

#include "sync/InkServerRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::sync {

// First the interface language ("en-US" for English, 1; "ko-KR" for anything else), then the first
// of the system's preferred languages, when it has any.
About makeDefaultAbout(std::int64_t supportingAppLanguage, const std::vector<std::string>& systemLanguages);

// As now set: "supportingAppLanguage" of the defaults (0 when missing) and the system's languages as
// Qt reports them.
About makeDefaultAbout(const platform::UserDefaults& defaults);

} // namespace quorvel::sync
