/*
 * Hands out the version and build number compiled in as QUORVEL_VERSION and QUORVEL_BUILD_NUMBER;
 * the optional forms always hold a value.
 */
#include "shell/AppVersion.h"

namespace quorvel::shell {

std::optional<std::string> getAppVersion()
{
    return std::string(QUORVEL_VERSION);
}

std::optional<std::string> getAppBuildVersion()
{
    return std::string(QUORVEL_BUILD_NUMBER);
}

std::string currentAppVersion()
{
    return QUORVEL_VERSION;
}

} // namespace quorvel::shell
