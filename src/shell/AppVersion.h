#pragma once

#include <optional>
#include <string>

// The program's version and build number, compiled in from the build (the project's version and
// QUORVEL_BUILD_NUMBER, 1 unless the build sets another).
namespace quorvel::shell {

std::optional<std::string> getAppVersion();       // e.g. "1.0.0"
std::optional<std::string> getAppBuildVersion();  // e.g. "1"
// The version text the pens and the update check are given; main() also makes it the application's.
std::string currentAppVersion();

} // namespace quorvel::shell
