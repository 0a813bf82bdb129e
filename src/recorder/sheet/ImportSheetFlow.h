#pragma once

namespace quorvel::recorder {

// The states of the import sheet and the events that move it. The sheet asks before it acts:
// an event that does not apply in the current state changes nothing and answers false.
class ImportSheetFlow {
public:
    enum class State { Made, Running, Idle, Saving, Stalled, Complete, Ended };

    State state() const { return state_; }

    // The sheet has appeared; without a device record or a recording folder nothing can start.
    State appeared(bool canImport);
    bool saveStarted();  // Running → Saving
    bool stalled();      // Running or Saving → Stalled: an export failed
    // Saving → Complete; while the cancel question is open the completion waits for its answer.
    bool completed();
    // Cancel is offered until the import is complete; Confirm only then.
    bool canCancel() const;
    bool canConfirm() const { return state_ == State::Complete; }
    // Any shown state → Ended; false when it had ended already.
    bool end();

    // The user asks to cancel: true when the question is to be put (cancel is offered and no
    // question is open). The state stays as it is until the answer.
    bool cancelAsked();
    // The answer "cancel": true when it still applies, the import not having ended meanwhile.
    bool cancelConfirmed();
    // The answer "go on": true when the completion came meanwhile and is due now.
    bool cancelDeclined();

private:
    State state_ = State::Made;
    bool cancelQuestionOpen_ = false;
    bool completionWaits_ = false;
};

} // namespace quorvel::recorder
