/*
 * Tracks one firmware update's stage, its progress percent, its result and whether the start went
 * to the pen. Each event method returns whether anything the sheet shows has changed. An event is
 * accepted only in the stage it belongs to. end() is the single place that moves to ended and
 * records the result, so the stage checks refuse any later event except finished(true) while
 * mayStillSucceed() holds.
 */
#include "views/peninfo/PenFirmwareUpdateFlow.h"

#include <algorithm>

namespace quorvel::views {

bool PenFirmwareUpdateFlow::downloadProgress(float percent)
{
    if (stage_ != Stage::downloading)
        return false;
    // Clamping before the comparison makes a repeated value report no change: 120 after 100 clamps
    // to 100 and returns false, so the sheet skips a redraw.
    const float clamped = std::clamp(percent, 0.0f, 100.0f);
    if (clamped == percent_)
        return false;
    percent_ = clamped;
    return true;
}

bool PenFirmwareUpdateFlow::downloaded(bool whole)
{
    if (stage_ != Stage::downloading)
        return false;
    if (!whole)
        return end(PenFirmwareResult::downloadFailed);
    // Setting startSent_ here makes stopsThePen() and mayStillSucceed() hold for every later end,
    // whatever ends the update.
    stage_ = Stage::starting;
    startSent_ = true;
    // From here the bar is the pen's.
    percent_ = 0;
    return true;
}

bool PenFirmwareUpdateFlow::progressReceived(float percent)
{
    if (!awaitsThePen())
        return false;
    // The first piece moves starting to transferring. Every later piece also returns true, even
    // with the same percent, so the sheet re-arms its silence timer on each one.
    stage_ = Stage::transferring;
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    return true;
}

bool PenFirmwareUpdateFlow::finished(bool success)
{
    // Only a pen that was sent the start can end the update.
    if (!awaitsThePen() && !(success && mayStillSucceed()))
        return false;
    // Example: a Cancel during transferring stores cancelled with startSent_ true. A later
    // finished(true) replaces it with success at 100 %, while finished(false) is refused.
    if (success)
        percent_ = 100;
    return end(success ? PenFirmwareResult::success : PenFirmwareResult::refused);
}

bool PenFirmwareUpdateFlow::startFailed(int errorCode)
{
    if (!awaitsThePen())
        return false;
    // Only this path stores a code; every other end leaves errorCode() at 0.
    errorCode_ = errorCode;
    return end(PenFirmwareResult::startFailed);
}

bool PenFirmwareUpdateFlow::silent()
{
    return awaitsThePen() && end(PenFirmwareResult::noAnswer);
}

bool PenFirmwareUpdateFlow::cancel()
{
    // The && stops end() from running once ended, so the first end's result is kept.
    return stage_ != Stage::ended && end(PenFirmwareResult::cancelled);
}

bool PenFirmwareUpdateFlow::penLost()
{
    return stage_ != Stage::ended && end(PenFirmwareResult::disconnected);
}

bool PenFirmwareUpdateFlow::end(PenFirmwareResult result)
{
    // Always returns true, so callers can pass their end straight back as "changed".
    stage_ = Stage::ended;
    result_ = result;
    return true;
}

} // namespace quorvel::views
