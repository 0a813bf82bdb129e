#pragma once

#include "pen/ble/PenAdvertisementStruct.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::views {

// One pen found by the register sheet's scan.
struct FoundPen {
    pen::ble::PeripheralInfo peripheral;
    std::string displayMac;  // "A1:B2:C3:D4:E5:F6"
    std::string subName;     // the advertised name, empty when it has none
};

// What one discovery report did to the list.
enum class FoundPenStep { ignored, registered, listed };

// The register sheet's list of found pens: each unregistered pen once, in the order first found.
// Lives on the GUI thread.
class PenRegisterList {
public:
    using IsPenExist = std::function<bool(std::string_view plainMac)>;

    // Skips a report without a device name, a MAC already listed (exact text), and a pen the account
    // has registered; appends any other.
    FoundPenStep discoveredPen(const pen::ble::PeripheralInfo& peripheral,
                               const pen::ble::PenAdvertisementStruct& advertisement, const IsPenExist& isPenExist);
    void clear() { penList_.clear(); }

    const std::vector<FoundPen>& penList() const { return penList_; }
    // The plain MAC of a row; none outside the list.
    std::optional<std::string> plainMacAt(int row) const;
    // The row's title: its advertised name, else its device name, else "ZorSmartPen".
    std::string penNameAt(int row) const;

private:
    std::vector<FoundPen> penList_;
};

} // namespace quorvel::views
