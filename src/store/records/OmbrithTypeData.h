#pragma once

#include <string>

namespace quorvel::store {

// A link-type record: its table exists and stays empty.
struct OmbrithTypeData {
    std::string id;
    std::string extensionType;
    std::string playId;
    float playTime = 0;
    std::string url;
};

} // namespace quorvel::store
