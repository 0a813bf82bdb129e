#pragma once

#include "pen/hub/RegisteredPenNames.h"

namespace quorvel::store {

// The registered-pen functions as the pen-profile reader reaches them; the program installs one
// on the shared profile helper at start.
class PenNamesInStore final : public pen::RegisteredPenNames {
public:
    std::string getPenSubName(std::string_view macAddress, std::string_view account) override;
    void changeSubNamePen(std::string_view macAddress, std::string_view subName, std::string_view account) override;
};

} // namespace quorvel::store
