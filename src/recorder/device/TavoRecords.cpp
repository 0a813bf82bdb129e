/*
 * Gives the name under which each version-file item appears in the device's version file; a value
 * outside the enum gives an empty view.
 */
#include "recorder/device/TavoRecords.h"

namespace quorvel::recorder {

std::string_view text(TavoVersionInfoEnum item)
{
    switch (item) {
    case TavoVersionInfoEnum::DevName: return "DevName";
    case TavoVersionInfoEnum::HardwareVersion: return "HardwareVersion";
    case TavoVersionInfoEnum::SoftwareVersion: return "SoftwareVersion";
    case TavoVersionInfoEnum::SubName: return "SubName";
    case TavoVersionInfoEnum::Chipinfo: return "Chipinfo";
    case TavoVersionInfoEnum::MAC: return "MAC";
    }
    return {};
}

} // namespace quorvel::recorder
