/*
 * Feeds hand-built dots one at a time through a DotFilter and compares what reaches its listener
 * against an expected string. The run helper makes a fresh filter for each input, so no window
 * state carries over between cases, and describe reduces the listener's dots to type letters and
 * truncated x values. The cases show that a dot goes out only after a later one has arrived. They
 * also show that spikes, dots outside the area and impossible page addresses are dropped. The
 * static window checks are also called on their own, away from any stream.
 */
#include "pen/parser/DotFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvel::pen;

namespace {

// Listener that keeps every dot the filter passes on, in order, so describe can compare the whole
// sequence at once.
struct Recorder : FilterProtocol {
    std::vector<Dot> dots;
    void filteredDot(const Dot& dot) override { dots.push_back(dot); }
};

// Builds a valid dot on page 1 of note 1 at y 100 unless told otherwise, so most cases vary only
// type and x. Both the dot and its page info are marked valid, and the page tests below pass
// out-of-range page and note numbers through this same helper.
Dot dotAt(DotType type, float x, float y = 100, std::int64_t page = 1, std::int64_t note = 1)
{
    Dot dot;
    dot.isValid = true;
    dot.dotType = type;
    dot.x = x;
    dot.y = y;
    dot.pageInfo.page = page;
    dot.pageInfo.note = note;
    dot.pageInfo.isValid = true;
    return dot;
}

// "D100 M150 U100": what the listener saw, as type letter and x.
std::string describe(const std::vector<Dot>& dots)
{
    std::string text;
    for (const Dot& dot : dots) {
        if (!text.empty())
            text += ' ';
        text += dot.dotType == DotType::Down ? 'D' : dot.dotType == DotType::Move ? 'M' : 'U';
        // The cast truncates, so an x of 100.7 would print as 100; every case here uses whole
        // numbers, so nothing is lost.
        text += std::to_string(static_cast<int>(dot.x));
    }
    return text;
}

std::string run(const std::vector<Dot>& input)
{
    Recorder recorder;
    DotFilter filter;
    filter.listener = &recorder;
    for (const Dot& dot : input)
        filter.filterDot(dot);
    return describe(recorder.dots);
}

} // namespace

TEST(DotFilter, StrokesComeOutOneDotLateWithSpikesAndBadEndsRepaired)
{
    using enum DotType;
    struct Case {
        const char* name;
        std::vector<Dot> input;
        std::string output;
    };
    // In the spike case the Move at 150 is 50 from both neighbours and vanishes, while the 110 in
    // the next case stays; WindowTestsUseStrictBoundsAndNeighbours puts the cutoff between 10 and
    // 11. In the long bad-Down case the dot at 100 is dropped as well, and 110 is the first dot to
    // leave, retyped as Down.
    const std::vector<Case> cases = {
        {"clean stroke", {dotAt(Down, 100), dotAt(Move, 105), dotAt(Up, 105)}, "D100 M105 U105"},
        {"a tap goes out once, then its Up", {dotAt(Down, 100), dotAt(Up, 100)}, "D100 U100"},
        {"spike in the middle is dropped",
         {dotAt(Down, 100), dotAt(Move, 100), dotAt(Move, 150), dotAt(Move, 100), dotAt(Up, 100)},
         "D100 M100 M100 U100"},
        {"ten away is no spike",
         {dotAt(Down, 100), dotAt(Move, 100), dotAt(Move, 110), dotAt(Move, 100), dotAt(Up, 100)},
         "D100 M100 M110 M100 U100"},
        {"bad Down of a short stroke is rebuilt from the Up", {dotAt(Down, 0), dotAt(Move, 100), dotAt(Up, 100)},
         "D100 M100 U100"},
        // The stroke would otherwise reach the listener starting with a Move.
        {"bad Down of a long stroke: its first passing dot leaves as Down",
         {dotAt(Down, 0), dotAt(Move, 100), dotAt(Move, 110), dotAt(Move, 120), dotAt(Up, 120)}, "D110 M120 U120"},
        {"Up outside the area: the middle dot becomes the Up",
         {dotAt(Down, 100), dotAt(Move, 110), dotAt(Up, 20000)}, "D100 M110 U110"},
        {"bounds 1 and 15070 are inside", {dotAt(Down, 1), dotAt(Move, 1), dotAt(Up, 1)}, "D1 M1 U1"},
        {"a stroke wholly outside reaches the listener as nothing",
         {dotAt(Down, 0), dotAt(Move, 20000), dotAt(Move, 0, 9000), dotAt(Up, 0)}, ""},
        {"a tap outside reaches the listener as nothing", {dotAt(Down, 0), dotAt(Up, 0)}, ""},
        {"and the stroke after it starts with its Down",
         {dotAt(Down, 0), dotAt(Up, 0), dotAt(Down, 200), dotAt(Move, 205), dotAt(Up, 205)}, "D200 M205 U205"},
        // A Down inside an open window only replaces the window's first dot.
        {"a Down inside a stroke does not re-type the stroke's dots",
         {dotAt(Down, 100), dotAt(Move, 101), dotAt(Move, 102), dotAt(Down, 103), dotAt(Move, 104), dotAt(Up, 104)},
         "D100 M101 M102 M104 U104"},
        {"two strokes", {dotAt(Down, 100), dotAt(Up, 100), dotAt(Down, 200), dotAt(Move, 205), dotAt(Up, 205)},
         "D100 U100 D200 M205 U205"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.input), c.output) << c.name;
}

TEST(DotFilter, ImpossiblePageAddressesAreDroppedWithoutTouchingTheWindow)
{
    using enum DotType;
    // Page 262143 is the largest page these tests let through.
    EXPECT_EQ(run({dotAt(Down, 100, 100, 262143), dotAt(Up, 100, 100, 262143)}), "D100 U100");
    // The x 5000 dot on page 262144 and the x 6000 dot on note 16385 are dropped before any
    // judging, so D100 is followed directly by M105 as if they had never been sent.
    EXPECT_EQ(run({dotAt(Down, 100), dotAt(Move, 5000, 100, 262144), dotAt(Move, 6000, 100, 1, 16385),
                   dotAt(Move, 105), dotAt(Up, 105)}),
              "D100 M105 U105");
}

TEST(DotFilter, JudgesTheSameWithoutAListener)
{
    using enum DotType;
    Recorder recorder;
    DotFilter filter;
    // Nothing fed before the listener is attached is seen, yet the output matches the long
    // bad-Down case exactly, so the filter's judging does not depend on having a listener.
    filter.filterDot(dotAt(Down, 0));
    filter.filterDot(dotAt(Move, 100));
    filter.filterDot(dotAt(Move, 110)); // judged: the bad Down is rejected and the window moves on
    filter.listener = &recorder;
    filter.filterDot(dotAt(Move, 120));
    filter.filterDot(dotAt(Up, 120));
    EXPECT_EQ(describe(recorder.dots), "D110 M120 U120");
}

TEST(DotFilter, WindowTestsUseStrictBoundsAndNeighbours)
{
    const Dot a = dotAt(DotType::Move, 100);
    const Dot b = dotAt(DotType::Move, 111);
    const Dot c = dotAt(DotType::Move, 100);
    // b at 111 is 11 away from both neighbours, which is enough to fail the middle test, while the
    // first and last tests on the same window still pass.
    EXPECT_FALSE(DotFilter::isMiddleDotValid(a, b, c));
    EXPECT_TRUE(DotFilter::isFirstDotValid(a, b, c));
    EXPECT_TRUE(DotFilter::isLastDotValid(a, b, c));
    // x 15071 and y 8481 each fail the first-dot test, and x 15070 with y 8480 passes, so the area
    // includes those upper values; with the x 1 case above and the Downs at x 0 being rejected,
    // the lowest x inside is 1.
    EXPECT_FALSE(DotFilter::isFirstDotValid(dotAt(DotType::Move, 15071), a, c));
    EXPECT_FALSE(DotFilter::isFirstDotValid(dotAt(DotType::Move, 100, 8481), a, c));
    EXPECT_TRUE(DotFilter::isFirstDotValid(dotAt(DotType::Move, 15070, 8480), dotAt(DotType::Move, 15070, 8480),
                                           dotAt(DotType::Move, 15070, 8480)));
}
