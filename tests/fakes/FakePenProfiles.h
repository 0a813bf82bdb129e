#pragma once

#include "fakes/FakePen.h"
#include "pen/wire/Bytes.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel::fakes {

// A pen's profile store: answers the profile requests (0x41) like a pen does. Creating, deleting
// and changing a profile need the password it was created with.
class FakePenProfiles {
public:
    struct Profile {
        pen::Bytes password;
        std::map<std::string, pen::Bytes> values;
    };
    struct State {
        std::map<std::string, Profile> profiles;
        std::size_t writes = 0; // write requests received, accepted or not
    };
    static std::shared_ptr<FakePenProfiles> install(FakePen& pen) { return install(pen, State{}); }
    static std::shared_ptr<FakePenProfiles> install(FakePen& pen, State state);
    State state() const;

private:
    std::vector<pen::Bytes> answer(pen::ByteSpan request);

    mutable std::mutex mutex_;
    State state_;
};

} // namespace quorvel::fakes
