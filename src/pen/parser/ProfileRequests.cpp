/*
 * Builds the profile packets. profilePacket writes the command, the 16-bit payload length, the
 * 8-byte name field and the operation byte, so every payload length starts at 9 before the
 * operation's own fields. Operations that take keys or values check the one-byte entry count and
 * the 16-bit length before building, and return no value if either would overflow.
 */
#include "pen/parser/ProfileRequests.h"

#include "pen/wire/Cmd.h"
#include "pen/wire/PenTypes.h"

#include <limits>

namespace quorvel::pen::requests {
namespace {

constexpr std::size_t kMaxProfileEntries = 255;
constexpr std::size_t kMaxPayload = std::numeric_limits<std::uint16_t>::max();

// Command, 16-bit payload length, then the name field and the operation byte every profile payload starts with.
Bytes profilePacket(std::string_view name, ProfileType operation, std::size_t payloadLength)
{
    Bytes packet;
    packet.reserve(3 + payloadLength);
    packet.push_back(rawValue(CMD::REQ_PROFILE));
    appendLE(packet, static_cast<std::uint16_t>(payloadLength));
    const auto nameField = textField8(name);
    packet.insert(packet.end(), nameField.begin(), nameField.end());
    packet.push_back(rawValue(operation));
    return packet;
}

void appendKeyField(Bytes& packet, std::string_view key)
{
    const auto field = textField16(key);
    packet.insert(packet.end(), field.begin(), field.end());
}

std::optional<Bytes> keysPacket(std::string_view name, ProfileType operation, const ProfilePassword* password,
                                const std::vector<std::string>& keys)
{
    // 10 = name 8 + operation 1 + key count 1, plus 8 for a password and 16 per key; deleting
    // three keys gives 10 + 8 + 48 = 66.
    const std::size_t payloadLength = 10 + (password ? password->size() : 0) + 16 * keys.size();
    if (keys.size() > kMaxProfileEntries || payloadLength > kMaxPayload)
        return std::nullopt;
    Bytes packet = profilePacket(name, operation, payloadLength);
    if (password)
        packet.insert(packet.end(), password->begin(), password->end());
    packet.push_back(static_cast<std::uint8_t>(keys.size()));
    for (const std::string& key : keys)
        appendKeyField(packet, key);
    return packet;
}

} // namespace

Bytes createProfile(std::string_view name, const ProfilePassword& password)
{
    // 21 = 9 + the 8-byte password + two 16-bit words.
    Bytes packet = profilePacket(name, ProfileType::Create, 21);
    packet.insert(packet.end(), password.begin(), password.end());
    // Sector count and size the program asks the pen for; the pen defines their meaning.
    appendLE(packet, std::uint16_t{32});
    appendLE(packet, std::uint16_t{8});
    return packet;
}

Bytes deleteProfile(std::string_view name, const ProfilePassword& password)
{
    // 17 = 9 + the 8-byte password.
    Bytes packet = profilePacket(name, ProfileType::Delete, 17);
    packet.insert(packet.end(), password.begin(), password.end());
    return packet;
}

Bytes getProfileInfo(std::string_view name)
{
    return profilePacket(name, ProfileType::Info, 9);
}

std::optional<Bytes> writeProfileValue(std::string_view name, const ProfilePassword& password, const ProfileValues& data)
{
    if (data.size() > kMaxProfileEntries)
        return std::nullopt;
    // 18 = name + operation + password + entry count; each entry adds a 16-byte key, a 2-byte
    // length and its value, so one 5-byte value gives 18 + 23 = 41.
    std::size_t payloadLength = 18;
    for (const auto& [key, value] : data) {
        // Each value is checked on its own because its length goes in a 16-bit field.
        if (value.size() > kMaxPayload)
            return std::nullopt;
        payloadLength += 18 + value.size();
    }
    if (payloadLength > kMaxPayload)
        return std::nullopt;
    Bytes packet = profilePacket(name, ProfileType::KeyWrite, payloadLength);
    packet.insert(packet.end(), password.begin(), password.end());
    packet.push_back(static_cast<std::uint8_t>(data.size()));
    for (const auto& [key, value] : data) {
        appendKeyField(packet, key);
        appendLE(packet, static_cast<std::uint16_t>(value.size()));
        packet.insert(packet.end(), value.begin(), value.end());
    }
    return packet;
}

std::optional<Bytes> readProfileValue(std::string_view name, const std::vector<std::string>& keys)
{
    return keysPacket(name, ProfileType::KeyRead, nullptr, keys);
}

std::optional<Bytes> deleteProfileValue(std::string_view name, const ProfilePassword& password,
                                        const std::vector<std::string>& keys)
{
    return keysPacket(name, ProfileType::KeyDelete, &password, keys);
}

} // namespace quorvel::pen::requests
