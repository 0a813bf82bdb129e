#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace quorvel::fakes {

// Runs the application's event loop until the condition holds; the deadline only bounds a failing
// test. The application object must exist.
template <typename Condition>
bool runEventsUntil(Condition condition, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace quorvel::fakes
