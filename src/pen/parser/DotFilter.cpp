#include "pen/parser/DotFilter.h"

#include <cmath>

namespace quorvel::pen {
namespace {

bool inWritableArea(const Dot& dot)
{
    return dot.x <= DotFilter::MAX_X && dot.x >= 1 && dot.y <= DotFilter::MAX_Y && dot.y >= 1;
}

// Above both neighbours or below both, and more than `delta` away from each.
bool isSpike(float tested, float a, float b)
{
    const bool outside = (tested > a && tested > b) || (tested < a && tested < b);
    return outside && std::abs(tested - a) > DotFilter::delta && std::abs(tested - b) > DotFilter::delta;
}

bool passes(const Dot& tested, const Dot& a, const Dot& b)
{
    return inWritableArea(tested) && !isSpike(tested.x, a.x, b.x) && !isSpike(tested.y, a.y, b.y);
}

Dot withType(Dot dot, DotType type)
{
    dot.dotType = type;
    return dot;
}

} // namespace

bool DotFilter::isFirstDotValid(const Dot& first, const Dot& middle, const Dot& last) { return passes(first, middle, last); }
bool DotFilter::isMiddleDotValid(const Dot& first, const Dot& middle, const Dot& last) { return passes(middle, first, last); }
bool DotFilter::isLastDotValid(const Dot& first, const Dot& middle, const Dot& last) { return passes(last, first, middle); }

void DotFilter::filterDot(const Dot& dot)
{
    if (dot.pageInfo.note > MAX_NOTE_ID || dot.pageInfo.page > MAX_PAGE_ID)
        return;
    switch (dot.dotType) {
    case DotType::Down:
        // Inside an open window it only replaces the first dot: the stroke under way goes on.
        dot1 = dot;
        break;
    case DotType::Move:
        moveDot(dot);
        break;
    case DotType::Up:
        upDot(dot);
        break;
    }
}

void DotFilter::moveDot(const Dot& dot)
{
    if (secondCheck) {
        dot2 = dot;
        secondCheck = false;
        return;
    }
    if (thirdCheck) {
        if (isFirstDotValid(dot1, dot2, dot)) {
            handOn(dot1);
            if (isMiddleDotValid(dot1, dot2, dot)) {
                handOn(dot2);
                dot1 = dot2;
            }
        } else {
            dot1 = dot2;
        }
        dot2 = dot;
        thirdCheck = false;
        return;
    }
    if (isMiddleDotValid(dot1, dot2, dot)) {
        handOn(dot2);
        dot1 = dot2;
    }
    dot2 = dot;
}

void DotFilter::upDot(const Dot& dot)
{
    // A stroke without a Move: the window's middle is a copy of its one dot, judged but sent once.
    const bool singleDot = secondCheck;
    if (singleDot)
        dot2 = dot1;
    bool firstOK = true;
    if (thirdCheck && dot1.dotType == DotType::Down) {
        if (isFirstDotValid(dot1, dot2, dot))
            handOn(dot1);
        else
            firstOK = false;
    }
    const bool middleOK = isMiddleDotValid(dot1, dot2, dot);
    if (middleOK) {
        if (!firstOK) {
            makeDownDot = withType(dot, DotType::Down);
            handOn(makeDownDot);
        }
        if (!singleDot)
            handOn(dot2);
    }
    if (!isLastDotValid(dot1, dot2, dot)) {
        dot2.dotType = DotType::Up;
        handOn(dot2);
    } else {
        if (!firstOK && !middleOK) {
            makeDownDot = withType(dot, DotType::Down);
            handOn(makeDownDot);
        }
        if (!middleOK && thirdCheck) {
            makeMoveDot = withType(dot, DotType::Move);
            handOn(makeMoveDot);
        }
        handOn(dot);
    }
    dot1 = Dot{};
    dot2 = Dot{};
    secondCheck = true;
    thirdCheck = true;
}

void DotFilter::handOn(Dot dot)
{
    if (!strokeStarted) {
        if (dot.dotType == DotType::Up) {
            // Nothing of the stroke passed: a stroke with no dot in the writable area is none at
            // all; one whose only passing dot is its end still starts with a Down.
            if (!inWritableArea(dot))
                return;
            if (listener)
                listener->filteredDot(withType(dot, DotType::Down));
        } else {
            dot.dotType = DotType::Down;
            strokeStarted = true;
        }
    }
    if (dot.dotType == DotType::Up)
        strokeStarted = false;
    if (listener)
        listener->filteredDot(dot);
}

} // namespace quorvel::pen
