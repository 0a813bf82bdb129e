#pragma once

#include "platform/QtMainDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <memory>

namespace quorvel::store::test {

// One application for the whole test program, with postToMain() on its event loop.
inline QCoreApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "store_network_tests";
    static char* argv[] = {name, nullptr};
    static const auto application = [] {
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        platform::installQtMainDispatcher();
        return app;
    }();
    return *application;
}

// Runs the event loop until the condition holds; the deadline only bounds a failing test.
template <typename Condition>
bool runUntil(Condition condition, int deadlineMs = 30'000)
{
    testApplication();
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace quorvel::store::test
