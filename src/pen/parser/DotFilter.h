#pragma once

#include "pen/wire/Dot.h"

namespace quorvel::pen {

// Receives the dots that pass the filter.
class FilterProtocol {
public:
    virtual ~FilterProtocol() = default;
    virtual void filteredDot(const Dot& dot) = 0;
};

// The three-dot range and spike filter between a pen's parser and the pen hub. It holds back two
// dots to judge each against its neighbours, drops single-dot spikes and dots outside the writable
// area, and repairs the ends of a stroke whose first or last dot is rejected. Runs on its caller's
// thread (the pen's parsing queue); one filter is never fed from two threads.
class DotFilter {
public:
    static constexpr float MAX_X = 15070;
    static constexpr float MAX_Y = 8480;
    static constexpr float delta = 10.0f;
    static constexpr std::int64_t MAX_NOTE_ID = 16384;
    static constexpr std::int64_t MAX_PAGE_ID = 262143;

    // Borrowed; the parser that owns this filter.
    FilterProtocol* listener = nullptr;

    // Judges one dot; calls the listener zero to four times before it returns.
    void filterDot(const Dot& dot);

    static bool isFirstDotValid(const Dot& first, const Dot& middle, const Dot& last);
    static bool isMiddleDotValid(const Dot& first, const Dot& middle, const Dot& last);
    static bool isLastDotValid(const Dot& first, const Dot& middle, const Dot& last);

private:
    void moveDot(const Dot& dot);
    void upDot(const Dot& dot);
    // Every dot that passes goes through here: the first one of a stroke always leaves as Down,
    // and a stroke that reaches its end with no dot in the writable area is not handed on.
    void handOn(Dot dot);

    Dot dot1;
    Dot dot2;
    Dot makeDownDot;
    Dot makeMoveDot;
    bool secondCheck = true;
    bool thirdCheck = true;
    bool strokeStarted = false; // a dot of the current stroke has reached the listener
};

} // namespace quorvel::pen
