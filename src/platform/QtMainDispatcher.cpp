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

ScopedObserver observeOnMain(NotificationCenter& center, std::string name, std::weak_ptr<const void> alive,
                             std::function<void(const Notification&)> handler)
{
    return ScopedObserver(center, std::move(name),
                          [alive = std::move(alive), handler = std::move(handler)](const Notification& notification) {
                              runOnMain([alive, handler, notification] {
                                  if (alive.lock())
                                      handler(notification);
                              });
                          });
}

} // namespace quorvel::platform
