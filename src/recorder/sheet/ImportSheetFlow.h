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
    bool completed();    // Saving → Complete
    // Cancel is offered until the import is complete; Confirm only then.
    bool canCancel() const;
    bool canConfirm() const { return state_ == State::Complete; }
    // Any shown state → Ended; false when it had ended already.
    bool end();

private:
    State state_ = State::Made;
};

} // namespace quorvel::recorder
