/*
 * Checks a name against the pattern in the function's comment using length, suffix, the
 * underscore's fixed position and two digit runs, without a regular expression.
 */
#include "sync/core/RecordingFileName.h"

#include <algorithm>

namespace quorvel::sync {
namespace {

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool isRecordingFileName(std::string_view name)
{
    // ^[0-9]*_[0-9]{12}\.m4a$
    constexpr std::string_view kExtension = ".m4a";
    constexpr std::size_t kRandomDigits = 12;
    if (name.size() < kRandomDigits + kExtension.size() + 1 || !name.ends_with(kExtension))
        return false;
    const std::string_view stem = name.substr(0, name.size() - kExtension.size());
    // The length check keeps this index in range. A name of the minimum 17 characters leaves a
    // 13-character stem with the underscore at index 0 and an empty leading digit run.
    const std::size_t underscore = stem.size() - kRandomDigits - 1;
    return stem[underscore] == '_' && allDigits(stem.substr(0, underscore)) && allDigits(stem.substr(underscore + 1));
}

} // namespace quorvel::sync
