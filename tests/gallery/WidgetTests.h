#pragma once

#include "fakes/RunEventsUntil.h"

#include <QApplication>

namespace quorvel::test {

// One widget application for the whole test program, postToMain() on its event loop, animations off.
QApplication& widgetApplication();

// Runs the event loop until the condition holds, within the tests' hang guard.
template <typename Condition>
bool processEventsUntil(Condition condition)
{
    widgetApplication();
    return fakes::runEventsUntil(condition);
}

// Runs the event loop for a while, for a look at something that must not happen.
inline void processEventsFor(std::chrono::milliseconds span)
{
    widgetApplication();
    fakes::runEventsFor(span);
}

} // namespace quorvel::test
