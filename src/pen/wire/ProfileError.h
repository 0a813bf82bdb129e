#pragma once

#include "pen/wire/Bytes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::pen {

// Why a profile request was refused before anything was sent. The value is the error's code.
enum class ProfileError : int {
    ProtocolNotSupported = 0,
    ProfileNameLimit = 1,
    ProfilePasswordSize = 2,
    ProfileKeyLimit = 3,
};

std::string_view profileErrorName(ProfileError error);

// The lowest protocol version that knows profiles; versions compare as the pen's 32-bit numbers.
inline constexpr float kProfileProtocolVersion = 2.1f;

// The checks in the order in which they decide: protocol, name, password (when the request takes
// one), keys (when it takes some).
std::optional<ProfileError> checkProfileRequest(std::optional<float> protocolVersion, std::string_view name,
                                                std::optional<ByteSpan> password = std::nullopt,
                                                std::span<const std::string> keys = {});

} // namespace quorvel::pen
