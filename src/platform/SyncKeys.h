#pragma once

#include <string_view>

// The names under which the synchronisation's state is stored and posted. The Qt-free side of the
// synchronisation writes them, so they sit below it; the shell's table of names lists them with the rest.
namespace quorvel::platform::syncKeys {

namespace notification {
inline constexpr std::string_view inkServerSynchronizeStateChanged = "inkServerSynchronizeStateChanged";
} // namespace notification

namespace userInfoKey {
inline constexpr std::string_view syncState = "syncState";
} // namespace userInfoKey

namespace defaultsKey {
inline constexpr std::string_view inkServerSynchronizeState = "inkServerSynchronizeState";
inline constexpr std::string_view inkServerSynchronize_FailReaseon = "inkServerSynchronize_FailReaseon";
inline constexpr std::string_view lastSynchronizedDate_Fail = "lastSynchronizedDate_Fail";
} // namespace defaultsKey

} // namespace quorvel::platform::syncKeys
