/*
 * Keeps the pens found by a scan. discoveredPen filters each report and appends accepted ones, and
 * the row accessors read entries back by index with bounds checks. MACs are stored in display form
 * and converted back to plain form for comparison.
 */
#include "views/register/PenRegisterList.h"

#include "platform/Trace.h"
#include "shell/Settings.h"

#include <algorithm>

namespace quorvel::views {

FoundPenStep PenRegisterList::discoveredPen(const pen::ble::PeripheralInfo& peripheral,
                                            const pen::ble::PenAdvertisementStruct& advertisement,
                                            const IsPenExist& isPenExist)
{
    // A report without a device name is dropped first, before any lookup or trace.
    if (!peripheral.name)
        return FoundPenStep::ignored;
    const bool listed = std::any_of(penList_.begin(), penList_.end(), [&](const FoundPen& pen) {
        return shell::macPlainText(pen.displayMac) == advertisement.mac;
    });
    if (listed)
        return FoundPenStep::ignored;
    // Registered pens are not stored, so every repeat report of one asks isPenExist again and
    // returns registered again.
    if (isPenExist(advertisement.mac)) {
        platform::trace("Already registered pen:", advertisement.mac);
        return FoundPenStep::registered;
    }
    penList_.push_back({peripheral, shell::macDisplayText(advertisement.mac), advertisement.subName});
    return FoundPenStep::listed;
}

std::optional<std::string> PenRegisterList::plainMacAt(int row) const
{
    // Both -1 (a click outside the rows) and rows past the end give no MAC.
    if (row < 0 || static_cast<std::size_t>(row) >= penList_.size())
        return std::nullopt;
    return shell::macPlainText(penList_[static_cast<std::size_t>(row)].displayMac);
}

std::string PenRegisterList::penNameAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= penList_.size())
        return {};
    const FoundPen& pen = penList_[static_cast<std::size_t>(row)];
    if (!pen.subName.empty())
        return pen.subName;
    // For example, an empty subName and a device name "Pen-7" give "Pen-7".
    return pen.peripheral.name.value_or("ZorSmartPen");
}

} // namespace quorvel::views
