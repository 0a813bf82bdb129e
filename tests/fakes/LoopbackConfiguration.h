#pragma once

#include "platform/ServiceConfiguration.h"

#include <string_view>

namespace quorvel::fakes {

// The shipped service configuration with these overrides, letting secrets go over plain http to the
// fakes on loopback.
inline platform::ServiceConfiguration loopbackConfiguration(std::string_view overrides)
{
    platform::ServiceConfiguration configuration = platform::ServiceConfiguration::withOverrides(overrides);
    configuration.setLoopbackHttpAllowed(true);
    return configuration;
}

} // namespace quorvel::fakes
