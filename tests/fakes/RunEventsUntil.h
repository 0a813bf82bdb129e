#pragma once

#include "fakes/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace quorvel::fakes {

// Runs the application's event loop until the condition holds, within the hang guard. The
// application object must exist.
template <typename Condition>
bool runEventsUntil(Condition condition)
{
    return waitUntil(condition, [] {
        // Sleeps until the next event (the overload with a time limit never waits: it would spin and
        // take the processor from the threads the test waits for); the timer bounds the sleep for a
        // condition that another thread sets without an event.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    });
}

// Runs the event loop for a while: for a test that looks for something that must not happen, where
// a busy machine can only make the look weaker, never make it fail.
inline void runEventsFor(std::chrono::milliseconds span)
{
    const QDeadlineTimer end(span);
    while (!end.hasExpired()) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::max<qint64>(end.remainingTime(), 1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace quorvel::fakes
