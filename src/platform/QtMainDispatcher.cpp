#include "platform/QtMainDispatcher.h"

#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace quorvel::platform {

void installQtMainDispatcher()
{
    setMainDispatcher([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
}

bool onMainThread()
{
    const auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void runOnMain(std::function<void()> work)
{
    if (onMainThread())
        work();
    else
        postToMain(std::move(work));
}

} // namespace quorvel::platform
