/*
 * QtScheduler may be called from any thread but runs its callbacks on the QCoreApplication thread
 * once the event loop turns; a cancelled callback never runs.
 */
#include "platform/QtScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>

using namespace quorvel::platform;
using namespace std::chrono_literals;

TEST(QtScheduler, FiresOnTheContextThreadUnlessCancelledFirst)
{
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QtScheduler scheduler;

    std::vector<int> fired;
    QEventLoop loop;
    std::thread other([&] {
        // Scheduled from another thread, still run on the main one.
        scheduler.schedule(0ms, [&] {
            EXPECT_EQ(QThread::currentThread(), app.thread());
            fired.push_back(1);
        });
        const auto cancelled = scheduler.schedule(1ms, [&] { fired.push_back(2); });
        scheduler.cancel(cancelled);
        scheduler.schedule(5ms, [&] {
            fired.push_back(3);
            loop.quit();
        });
    });
    // All three are scheduled before the loop starts, and the 5ms callback quits it; by then the
    // 0ms callback has run and the 1ms one was cancelled.
    other.join();
    loop.exec();
    EXPECT_EQ(fired, (std::vector<int>{1, 3}));
}
