#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"

#include "fakes/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;

TEST(QtMainDispatcher, WorkQueuedBeforeANestedLoopRunsInsideIt)
{
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::installQtMainDispatcher();

    // Both are queued before the loop runs, as when a worker got ahead of a busy main thread. The
    // first opens a nested loop, as a modal alert does, and the second must run while it is open.
    bool secondRan = false;
    bool secondRanInside = false;
    bool firstDone = false;
    platform::postToMain([&] {
        secondRanInside = fakes::runEventsUntil([&] { return secondRan; });
        firstDone = true;
    });
    platform::postToMain([&] { secondRan = true; });

    EXPECT_TRUE(fakes::runEventsUntil([&] { return firstDone; }));
    EXPECT_TRUE(secondRanInside);
    platform::setMainDispatcher({});
}
