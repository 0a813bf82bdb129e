/*
 * Maps each profile refusal to its name, and checks a profile request's arguments before sending,
 * answering the first rule broken or nothing when the request may go.
 */
#include "pen/wire/ProfileError.h"

#include <algorithm>

namespace quorvel::pen {

std::string_view profileErrorName(ProfileError error)
{
    switch (error) {
    case ProfileError::ProtocolNotSupported: return "ProtocolNotSupported";
    case ProfileError::ProfileNameLimit: return "ProfileNameLimit";
    case ProfileError::ProfilePasswordSize: return "ProfilePasswordSize";
    case ProfileError::ProfileKeyLimit: return "ProfileKeyLimit";
    }
    // Reached only for a value outside the four named ones, such as one cast from an unknown code.
    return "ProfileError";
}

std::optional<ProfileError> checkProfileRequest(std::optional<float> protocolVersion, std::string_view name,
                                                std::optional<ByteSpan> password, std::span<const std::string> keys)
{
    // A missing version counts as too old; with the 2.1 minimum, 2.0 fails and 2.1 passes.
    if (!protocolVersion || *protocolVersion < kProfileProtocolVersion)
        return ProfileError::ProtocolNotSupported;
    if (name.size() > 8)
        return ProfileError::ProfileNameLimit;
    if (password && password->size() != 8)
        return ProfileError::ProfilePasswordSize;
    if (std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return key.size() > 16; }))
        return ProfileError::ProfileKeyLimit;
    return std::nullopt;
}

} // namespace quorvel::pen
