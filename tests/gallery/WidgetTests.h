#pragma once

#include <QApplication>
#include <QDeadlineTimer>

namespace quorvel::test {

// One widget application for the whole test program, postToMain() on its event loop, animations off.
QApplication& widgetApplication();

// Runs the event loop until the condition holds; the deadline only bounds a failing test.
template <typename Condition>
bool processEventsUntil(Condition condition, int deadlineMs = 20'000)
{
    widgetApplication();
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace quorvel::test
