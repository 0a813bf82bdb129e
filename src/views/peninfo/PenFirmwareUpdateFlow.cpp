#include "views/peninfo/PenFirmwareUpdateFlow.h"

#include <algorithm>

namespace quorvel::views {

bool PenFirmwareUpdateFlow::downloaded(bool whole)
{
    if (stage_ != Stage::downloading)
        return false;
    if (!whole)
        return end(PenFirmwareResult::downloadFailed);
    stage_ = Stage::starting;
    return true;
}

bool PenFirmwareUpdateFlow::progressReceived(float percent)
{
    if (stage_ != Stage::starting && stage_ != Stage::transferring)
        return false;
    stage_ = Stage::transferring;
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    return true;
}

bool PenFirmwareUpdateFlow::finished(bool success)
{
    // Only a pen that was sent the start can end the update.
    if (stage_ != Stage::starting && stage_ != Stage::transferring)
        return false;
    if (success)
        percent_ = 100;
    return end(success ? PenFirmwareResult::success : PenFirmwareResult::refused);
}

bool PenFirmwareUpdateFlow::penLost()
{
    return stage_ != Stage::ended && end(PenFirmwareResult::disconnected);
}

bool PenFirmwareUpdateFlow::end(PenFirmwareResult result)
{
    stage_ = Stage::ended;
    result_ = result;
    return true;
}

} // namespace quorvel::views
