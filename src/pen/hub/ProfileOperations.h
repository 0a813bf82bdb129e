#pragma once

#include "pen/parser/PenLink.h"
#include "pen/wire/ProfileError.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The profile operations a pen transport offers: the checks of ProfileError first, then the
// parser's request. No value means the request went out.
namespace quorvel::pen::checked {

std::optional<ProfileError> createProfile(PenParserPort& parser, std::string_view name, ByteSpan password);
std::optional<ProfileError> deleteProfile(PenParserPort& parser, std::string_view name, ByteSpan password);
std::optional<ProfileError> requestProfileInfo(PenParserPort& parser, std::string_view name);
std::optional<ProfileError> writeProfileValue(PenParserPort& parser, std::string_view name, ByteSpan password,
                                              const requests::ProfileValues& data);
std::optional<ProfileError> readProfileValue(PenParserPort& parser, std::string_view name,
                                             const std::vector<std::string>& keys);
std::optional<ProfileError> deleteProfileValue(PenParserPort& parser, std::string_view name, ByteSpan password,
                                               const std::vector<std::string>& keys);

} // namespace quorvel::pen::checked
