#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/PenTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::pen {

// The pen's answer to a profile request.
struct ProfileStruct {
    struct Info {
        std::uint16_t sectorCount = 0;
        std::uint16_t sectorSize = 0;
        std::uint16_t sectorUsedCount = 0;
        std::uint16_t secotrUsedKeyCount = 0;
        static Info read(ByteSpan bytes); // exactly 8 bytes, else four zeros
        friend bool operator==(const Info&, const Info&) = default;
    };
    // Key maps iterate in name order, so "the last key that failed" is well defined.
    struct KeyWrite {
        int keyCount = 0;
        std::map<std::string, ProfileStatus> keyStatus;
        friend bool operator==(const KeyWrite&, const KeyWrite&) = default;
    };
    struct KeyDelete {
        int keyCount = 0;
        std::map<std::string, ProfileStatus> keyStatus;
        friend bool operator==(const KeyDelete&, const KeyDelete&) = default;
    };
    struct KeyRead {
        int keyCount = 0;
        std::map<std::string, Bytes> keyValue;
        std::vector<ProfileStatus> keyStatus; // packet order
        friend bool operator==(const KeyRead&, const KeyRead&) = default;
    };
    using Data = std::variant<std::monostate, Info, KeyWrite, KeyRead, KeyDelete>;

    bool isValid = false;
    ProfileStatus status = ProfileStatus::Success;
    std::string name;
    ProfileType profileType = ProfileType::NotDefined;
    Data data;

    // Answers too short for their header or whose key entries run past the end are size errors.
    static ProfileStruct read(ByteSpan payload);
    friend bool operator==(const ProfileStruct&, const ProfileStruct&) = default;
};

} // namespace quorvel::pen
