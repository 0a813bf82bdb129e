/*
 * Parses the pen's answer to a profile request: eight bytes of profile name, a type byte, then a
 * body whose layout depends on the type. read() picks the body reader by type, stores the parsed
 * body in the data variant and derives one overall status from the per-key statuses. Size errors
 * are traced and leave isValid false, while an unknown or not-defined type still gives a valid
 * answer that carries only the name.
 */
#include "pen/wire/ProfileStruct.h"

#include "pen/wire/Dot.h"
#include "platform/Trace.h"

#include <optional>

namespace quorvel::pen {
namespace {

constexpr std::size_t kKeyNameWidth = 16;

ProfileStatus profileStatus(std::uint8_t byte)
{
    // Status bytes outside the known codes read as NotDefined rather than failing the parse.
    return profileStatusFromRaw(byte).value_or(ProfileStatus::NotDefined);
}

// Success when every key succeeded, else the status of the last key that did not.
template <typename Statuses, typename StatusOf>
ProfileStatus overallStatus(const Statuses& statuses, StatusOf statusOf)
{
    ProfileStatus result = ProfileStatus::Success;
    for (const auto& entry : statuses)
        if (statusOf(entry) != ProfileStatus::Success)
            result = statusOf(entry);
    return result;
}

// KeyWrite and KeyDelete: a count, then 17-byte entries of name and status.
template <typename KeyResult>
std::optional<KeyResult> readKeyStatuses(ByteSpan rest)
{
    if (rest.empty())
        return std::nullopt;
    KeyResult result;
    // keyCount is the packet's own count; names that repeat collapse into one map entry, so the
    // map can hold fewer keys than keyCount.
    result.keyCount = rest[0];
    constexpr std::size_t entrySize = kKeyNameWidth + 1;
    // The count is checked against the whole length up front: three keys need 1 + 3 × 17 = 52
    // bytes, and any bytes after them are ignored.
    if (rest.size() - 1 < static_cast<std::size_t>(result.keyCount) * entrySize)
        return std::nullopt;
    for (int i = 0; i < result.keyCount; ++i) {
        const ByteSpan entry = rest.subspan(1 + i * entrySize, entrySize);
        result.keyStatus[bytesToString(entry.first(kKeyNameWidth))] = profileStatus(entry[kKeyNameWidth]);
    }
    return result;
}

std::optional<ProfileStruct::KeyRead> readKeyValues(ByteSpan rest)
{
    if (rest.empty())
        return std::nullopt;
    ProfileStruct::KeyRead result;
    result.keyCount = rest[0];
    std::size_t at = 1;
    for (int i = 0; i < result.keyCount; ++i) {
        // Each entry is a 16-byte name, a status byte and a little-endian 16-bit value length,
        // then the value; the 19 header bytes are checked before they are read and the value's
        // length after.
        if (rest.size() - at < kKeyNameWidth + 3)
            return std::nullopt;
        const std::string name = bytesToString(rest.subspan(at, kKeyNameWidth));
        const ProfileStatus status = profileStatus(rest[at + kKeyNameWidth]);
        const std::size_t length = readUInt16LE(rest, at + kKeyNameWidth + 1);
        at += kKeyNameWidth + 3;
        if (rest.size() - at < length)
            return std::nullopt;
        const ByteSpan value = rest.subspan(at, length);
        result.keyValue[name] = Bytes(value.begin(), value.end());
        // Statuses go to a vector in packet order, so a repeated name keeps both its statuses
        // while keyValue keeps only its last value.
        result.keyStatus.push_back(status);
        at += length;
    }
    return result;
}

} // namespace

ProfileStruct::Info ProfileStruct::Info::read(ByteSpan bytes)
{
    // An Info body of any other length reads as all zeros but does not make the whole answer
    // invalid.
    if (bytes.size() != 8) {
        traceDataSizeError("ProfileStruct.Info");
        return {};
    }
    return {readUInt16LE(bytes, 0), readUInt16LE(bytes, 2), readUInt16LE(bytes, 4), readUInt16LE(bytes, 6)};
}

ProfileStruct ProfileStruct::read(ByteSpan payload)
{
    ProfileStruct profile;
    if (payload.size() < 9) {
        traceDataSizeError("ProfileStruct");
        return profile;
    }
    const std::string name = bytesToString(payload.first(8));
    const std::optional<ProfileType> type = profileTypeFromRaw(payload[8]);
    // An unknown type byte and the NotDefined type both give a valid answer with the name set and
    // the type, status and data left at their defaults.
    if (!type || *type == ProfileType::NotDefined) {
        platform::trace(type ? "Not defined" : "Profile Type Error");
        profile.isValid = true;
        profile.name = name;
        return profile;
    }
    const ByteSpan rest = payload.subspan(9);
    switch (*type) {
    case ProfileType::Create:
    case ProfileType::Delete:
    case ProfileType::Info:
        if (rest.empty()) {
            traceDataSizeError("ProfileStruct");
            return profile;
        }
        profile.status = profileStatus(rest[0]);
        // Only Info carries a body after the status byte; Create and Delete end with it.
        if (*type == ProfileType::Info)
            profile.data = Info::read(rest.subspan(1));
        break;
    case ProfileType::KeyWrite:
    case ProfileType::KeyDelete: {
        const auto fill = [&profile](auto keys) {
            if (!keys)
                return false;
            profile.status = overallStatus(keys->keyStatus, [](const auto& entry) { return entry.second; });
            profile.data = std::move(*keys);
            return true;
        };
        const bool read = *type == ProfileType::KeyWrite ? fill(readKeyStatuses<KeyWrite>(rest))
                                                         : fill(readKeyStatuses<KeyDelete>(rest));
        if (!read) {
            traceDataSizeError("ProfileStruct");
            return profile;
        }
        break;
    }
    case ProfileType::KeyRead: {
        auto keys = readKeyValues(rest);
        if (!keys) {
            traceDataSizeError("ProfileStruct");
            return profile;
        }
        profile.status = overallStatus(keys->keyStatus, [](ProfileStatus status) { return status; });
        profile.data = std::move(*keys);
        break;
    }
    case ProfileType::NotDefined:
        break;
    }
    profile.isValid = true;
    profile.name = name;
    profile.profileType = *type;
    return profile;
}

} // namespace quorvel::pen
