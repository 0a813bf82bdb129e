/*
 * Fixed texts of the synchronisation's stored keys, its notification name and its user-info key;
 * each must stay exactly as written.
 */
#pragma once

#include <string_view>

namespace quorvel::sync::key {
inline constexpr std::string_view failReason = "inkServerSynchronize_FailReaseon";
inline constexpr std::string_view synchronizeState = "inkServerSynchronizeState";
inline constexpr std::string_view lastFailDate = "lastSynchronizedDate_Fail";
inline constexpr std::string_view synchronizeStateChanged = "inkServerSynchronizeStateChanged";
inline constexpr std::string_view syncState = "syncState";
inline constexpr std::string_view supportingAppLanguage = "supportingAppLanguage";
} // namespace quorvel::sync::key
