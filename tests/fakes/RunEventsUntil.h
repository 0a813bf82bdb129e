#pragma once

#include "fakes/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>

namespace quorvel::fakes {

// Runs the application's event loop until the condition holds, within the hang guard. The
// application object must exist.
template <typename Condition>
bool runEventsUntil(Condition condition)
{
    return waitUntil(condition, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    });
}

// Runs the event loop for a while: for a test that looks for something that must not happen, where
// a busy machine can only make the look weaker, never make it fail.
inline void runEventsFor(std::chrono::milliseconds span)
{
    const QDeadlineTimer end(span);
    while (!end.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(end.remainingTime(), 1)));
}

} // namespace quorvel::fakes
