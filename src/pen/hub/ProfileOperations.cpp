/*
 * Each operation runs checkProfileRequest with the protocol version, the name and, where the
 * operation uses them, the password and keys. Only when no error comes back is the request passed
 * to the parser, with the password cut to the fixed-size form the parser takes.
 */
#include "pen/hub/ProfileOperations.h"

#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::pen::checked {
namespace {

// Copies the first password.size() bytes of the span; every caller reaches it only after
// checkProfileRequest accepted that span.
requests::ProfilePassword passwordOf(ByteSpan checked)
{
    requests::ProfilePassword password{};
    std::copy_n(checked.begin(), password.size(), password.begin());
    return password;
}

} // namespace

std::optional<ProfileError> createProfile(PenParserPort& parser, std::string_view name, ByteSpan password)
{
    if (auto error = checkProfileRequest(parser.protocolVersion(), name, password))
        return error;
    parser.createProfile(name, passwordOf(password));
    return std::nullopt;
}

std::optional<ProfileError> deleteProfile(PenParserPort& parser, std::string_view name, ByteSpan password)
{
    if (auto error = checkProfileRequest(parser.protocolVersion(), name, password))
        return error;
    parser.deleteProfile(name, passwordOf(password));
    return std::nullopt;
}

std::optional<ProfileError> requestProfileInfo(PenParserPort& parser, std::string_view name)
{
    const auto error = checkProfileRequest(parser.protocolVersion(), name);
    // The protocol refusal is told apart only for the trace; every other check failure is traced
    // as an invalid name, and both are returned.
    if (error == ProfileError::ProtocolNotSupported) {
        platform::trace("requestProfileInfo - NotSupportedPenProfile");
        return error;
    }
    if (error) {
        platform::trace("requestProfileInfo - invalidName");
        return error;
    }
    platform::trace("requestProfileInfo - getProfileInfo");
    parser.getProfileInfo(name);
    return std::nullopt;
}

std::optional<ProfileError> writeProfileValue(PenParserPort& parser, std::string_view name, ByteSpan password,
                                              const requests::ProfileValues& data)
{
    // The keys are gathered from the values so they go through the same key check as reads and
    // deletes.
    std::vector<std::string> keys;
    keys.reserve(data.size());
    for (const auto& entry : data)
        keys.push_back(entry.first);
    if (auto error = checkProfileRequest(parser.protocolVersion(), name, password, keys))
        return error;
    parser.writeProfileValue(name, passwordOf(password), data);
    return std::nullopt;
}

std::optional<ProfileError> readProfileValue(PenParserPort& parser, std::string_view name,
                                             const std::vector<std::string>& keys)
{
    // No password is passed to the check, as a read sends none to the parser.
    if (auto error = checkProfileRequest(parser.protocolVersion(), name, std::nullopt, keys))
        return error;
    parser.readProfileValue(name, keys);
    return std::nullopt;
}

std::optional<ProfileError> deleteProfileValue(PenParserPort& parser, std::string_view name, ByteSpan password,
                                               const std::vector<std::string>& keys)
{
    if (auto error = checkProfileRequest(parser.protocolVersion(), name, password, keys))
        return error;
    parser.deleteProfileValue(name, passwordOf(password), keys);
    return std::nullopt;
}

} // namespace quorvel::pen::checked
