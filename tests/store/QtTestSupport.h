#pragma once

#include "fakes/RunEventsUntil.h"
#include "platform/QtMainDispatcher.h"

#include <QCoreApplication>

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

// Runs the event loop until the condition holds, within the tests' hang guard.
template <typename Condition>
bool runUntil(Condition condition)
{
    testApplication();
    return fakes::runEventsUntil(condition);
}

} // namespace quorvel::store::test
