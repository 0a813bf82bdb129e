#pragma once

#include "pen/wire/Bytes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The profile requests (command 0x41) as unframed packets: the profile name as an 8-byte field,
// the operation byte, then what the operation takes. Pure functions; the parser sends them.
namespace quorvel::pen::requests {

// A profile password is exactly eight bytes; the checked operations turn a byte string into one.
using ProfilePassword = std::array<std::uint8_t, 8>;
// Key -> value, written in the map's order.
using ProfileValues = std::map<std::string, Bytes, std::less<>>;

Bytes createProfile(std::string_view name, const ProfilePassword& password);
Bytes deleteProfile(std::string_view name, const ProfilePassword& password);
Bytes getProfileInfo(std::string_view name);
// Refused (no value) past 255 entries or keys, a value longer than 65535 bytes, or a payload
// longer than its 16-bit length field: a cut list would silently change the request.
std::optional<Bytes> writeProfileValue(std::string_view name, const ProfilePassword& password, const ProfileValues& data);
std::optional<Bytes> readProfileValue(std::string_view name, const std::vector<std::string>& keys);
std::optional<Bytes> deleteProfileValue(std::string_view name, const ProfilePassword& password,
                                        const std::vector<std::string>& keys);

} // namespace quorvel::pen::requests
