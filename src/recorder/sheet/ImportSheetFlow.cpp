#include "recorder/sheet/ImportSheetFlow.h"

namespace quorvel::recorder {

ImportSheetFlow::State ImportSheetFlow::appeared(bool canImport)
{
    if (state_ == State::Made)
        state_ = canImport ? State::Running : State::Idle;
    return state_;
}

bool ImportSheetFlow::saveStarted()
{
    if (state_ != State::Running)
        return false;
    state_ = State::Saving;
    return true;
}

bool ImportSheetFlow::stalled()
{
    if (state_ != State::Running && state_ != State::Saving)
        return false;
    state_ = State::Stalled;
    return true;
}

bool ImportSheetFlow::completed()
{
    if (state_ != State::Saving)
        return false;
    state_ = State::Complete;
    return true;
}

bool ImportSheetFlow::canCancel() const
{
    return state_ == State::Running || state_ == State::Idle || state_ == State::Stalled || state_ == State::Saving;
}

bool ImportSheetFlow::end()
{
    if (state_ == State::Ended)
        return false;
    state_ = State::Ended;
    return true;
}

} // namespace quorvel::recorder
