/*
 * Polls once a millisecond on the window's event loop until the window has a native handle that Qt
 * reports as exposed. It then stops, prints "exposed <ms>" measured from `start`, flushes, and
 * calls `done`.
 */
#pragma once

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>

// Prints the milliseconds from `start` until the window is exposed, then calls `done`.
inline void reportWhenExposed(QWidget& window, std::chrono::steady_clock::time_point start, std::function<void()> done)
{
    // The timer is parented to the window, so it is deleted along with it.
    auto* poll = new QTimer(&window);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, start, done] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->stop();
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        std::printf("exposed %.3f\n", elapsed.count());
        std::fflush(stdout);
        done();
    });
    poll->start();
}
