/*
 * Answers each profile request the fake pen receives with one RES_PROFILE packet, keeping the
 * profiles in state_ under mutex_ so state() can copy them while the pen's thread answers. A
 * request names an 8-byte profile at byte 3 and an operation at byte 11, and what follows from
 * byte 12 depends on the operation. Each answer echoes the name and operation, then gives a status
 * for the profile or for each key.
 */
#include "fakes/FakePenProfiles.h"

#include "fakes/PenPackets.h"
#include "pen/wire/PenTypes.h"

namespace quorvel::fakes {
namespace {

using pen::Bytes;
using pen::ByteSpan;
using pen::ProfileStatus;
using pen::ProfileType;

constexpr std::size_t kNameAt = 3;       // command and length come first
constexpr std::size_t kOperationAt = 11;
constexpr std::size_t kAfterOperation = 12;

std::uint8_t raw(ProfileStatus status) { return pen::rawValue(status); }

void appendField(Bytes& out, ByteSpan field) { out.insert(out.end(), field.begin(), field.end()); }

// Echoes the 8 name bytes exactly as sent, then the operation byte, even when no such profile
// exists.
Bytes answerHead(ByteSpan request, ProfileType type)
{
    Bytes payload(request.begin() + kNameAt, request.begin() + kNameAt + 8);
    payload.push_back(pen::rawValue(type));
    return payload;
}

std::string keyAt(ByteSpan request, std::size_t at) { return pen::bytesToString(request.subspan(at, 16)); }

} // namespace

std::shared_ptr<FakePenProfiles> FakePenProfiles::install(FakePen& pen, State state)
{
    auto profiles = std::make_shared<FakePenProfiles>();
    profiles->state_ = std::move(state);
    // The handler holds a shared_ptr, so the profiles stay alive while the pen keeps the handler.
    pen.onRequest(pen::CMD::REQ_PROFILE, [profiles](ByteSpan request) { return profiles->answer(request); });
    return profiles;
}

FakePenProfiles::State FakePenProfiles::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<Bytes> FakePenProfiles::answer(ByteSpan request)
{
    // Requests too short to carry an operation byte, or with an unknown one, get no answer at all.
    if (request.size() < kAfterOperation)
        return {};
    const auto type = pen::profileTypeFromRaw(request[kOperationAt]);
    if (!type)
        return {};
    std::lock_guard lock(mutex_);
    const std::string name = pen::bytesToString(request.subspan(kNameAt, 8));
    const auto found = state_.profiles.find(name);
    Profile* profile = found == state_.profiles.end() ? nullptr : &found->second;
    // Needs the 8 bytes after the operation to equal the stored password; a shorter request or an
    // unknown profile never matches.
    auto passwordMatches = [&] {
        return profile && request.size() >= kAfterOperation + 8 &&
               Bytes(request.begin() + kAfterOperation, request.begin() + kAfterOperation + 8) == profile->password;
    };
    Bytes payload = answerHead(request, *type);

    switch (*type) {
    case ProfileType::Create:
        if (profile) {
            payload.push_back(raw(ProfileStatus::Exist));
        } else if (request.size() >= kAfterOperation + 8) {
            state_.profiles[name].password.assign(request.begin() + kAfterOperation, request.begin() + kAfterOperation + 8);
            payload.push_back(raw(ProfileStatus::Success));
        } else {
            payload.push_back(raw(ProfileStatus::Fail));
        }
        break;
    case ProfileType::Delete:
        payload.push_back(raw(!profile ? ProfileStatus::None : passwordMatches() ? ProfileStatus::Success
                                                                                 : ProfileStatus::NoPermission));
        // The status is pushed first because erasing frees the Profile that passwordMatches reads.
        if (passwordMatches())
            state_.profiles.erase(name);
        break;
    case ProfileType::Info:
        // A profile without any key answers NoKey: the pen cannot know which key we mean.
        payload.push_back(raw(!profile ? ProfileStatus::None : profile->values.empty() ? ProfileStatus::NoKey
                                                                                       : ProfileStatus::Success));
        // Four 16-bit little-endian fields follow: 32, 8, then 1 or 0 for whether the profile
        // exists, then its key count.
        for (std::uint16_t field : {32, 8, profile ? 1 : 0, profile ? static_cast<int>(profile->values.size()) : 0})
            pen::appendLE(payload, field);
        break;
    case ProfileType::KeyWrite: {
        // Counted before any check, so refused and malformed writes count too.
        ++state_.writes;
        const bool allowed = passwordMatches();
        // The count is at byte 20, after the password. Entries start at 21, each a 16-byte key, a
        // 16-bit little-endian length and the value; with a 4-byte value the next entry starts at
        // 43.
        const std::size_t count = request.size() > kAfterOperation + 8 ? request[kAfterOperation + 8] : 0;
        payload.push_back(static_cast<std::uint8_t>(count));
        std::size_t at = kAfterOperation + 9;
        for (std::size_t i = 0; i < count && at + 18 <= request.size(); ++i) {
            const std::string key = keyAt(request, at);
            const std::size_t length = pen::readUInt16LE(request, at + 16);
            if (allowed && at + 18 + length <= request.size())
                profile->values[key].assign(request.begin() + at + 18, request.begin() + at + 18 + length);
            appendField(payload, pen::textField16(key));
            payload.push_back(raw(!profile ? ProfileStatus::None : allowed ? ProfileStatus::Success
                                                                           : ProfileStatus::NoPermission));
            at += 18 + length;
        }
        break;
    }
    case ProfileType::KeyRead:
    case ProfileType::KeyDelete: {
        const bool read = *type == ProfileType::KeyRead;
        // KeyRead has no password, so its count is at 12 and its keys at 13, 29 and so on.
        // KeyDelete's count is at 20, with keys at 21, 37 and so on.
        const std::size_t countAt = read ? kAfterOperation : kAfterOperation + 8;
        const std::size_t count = request.size() > countAt ? request[countAt] : 0;
        payload.push_back(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count && countAt + 1 + 16 * (i + 1) <= request.size(); ++i) {
            const std::string key = keyAt(request, countAt + 1 + 16 * i);
            const Bytes* value = nullptr;
            if (profile)
                if (const auto entry = profile->values.find(key); entry != profile->values.end())
                    value = &entry->second;
            appendField(payload, pen::textField16(key));
            payload.push_back(raw(!profile ? ProfileStatus::None : value ? ProfileStatus::Success : ProfileStatus::NoKey));
            if (read) {
                pen::appendLE(payload, static_cast<std::uint16_t>(value ? value->size() : 0));
                if (value)
                    appendField(payload, *value);
            } else if (value && passwordMatches()) {
                profile->values.erase(key);
            }
        }
        break;
    }
    case ProfileType::NotDefined:
        break;
    }
    // The error code is always 0; outcomes show only in the status bytes.
    return {packets::answer(pen::CMD::RES_PROFILE, 0, payload)};
}

} // namespace quorvel::fakes
