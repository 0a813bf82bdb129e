/*
 * Each event method checks the current state before it moves it, so a late or repeated event
 * answers false and changes nothing. The two cancel flags let a completion that arrives during the
 * cancel question wait until the answer chooses between Complete and Ended.
 */
#include "recorder/sheet/ImportSheetFlow.h"

#include <utility>

namespace quorvel::recorder {

ImportSheetFlow::State ImportSheetFlow::appeared(bool canImport)
{
    // Later calls leave the state as it is and return it.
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
    if (cancelQuestionOpen_) {
        completionWaits_ = true;  // the user's answer comes first
        return false;
    }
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
    // The flags are cleared so that an answer coming after the end finds no open question.
    cancelQuestionOpen_ = false;
    completionWaits_ = false;
    return true;
}

bool ImportSheetFlow::cancelAsked()
{
    if (!canCancel() || cancelQuestionOpen_)
        return false;
    cancelQuestionOpen_ = true;
    return true;
}

bool ImportSheetFlow::cancelConfirmed()
{
    completionWaits_ = false;  // the import ends instead
    // Returns whether the question was still open; because end() clears that flag, an answer after
    // the import ended returns false.
    return std::exchange(cancelQuestionOpen_, false);
}

bool ImportSheetFlow::cancelDeclined()
{
    cancelQuestionOpen_ = false;
    // The waiting completion is handed back so the caller can run showTransferComplete now.
    return std::exchange(completionWaits_, false);
}

} // namespace quorvel::recorder
