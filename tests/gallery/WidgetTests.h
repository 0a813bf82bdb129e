#pragma once

#include "fakes/RunEventsUntil.h"

#include <QApplication>

namespace quorvel::test {

// One widget application for the whole test program, postToMain() on its event loop, animations off.
QApplication& widgetApplication();

// Runs the event loop until the condition holds; the deadline only bounds a failing test.
template <typename Condition>
bool processEventsUntil(Condition condition, int deadlineMs = 20'000)
{
    widgetApplication();
    return fakes::runEventsUntil(condition, deadlineMs);
}

} // namespace quorvel::test
