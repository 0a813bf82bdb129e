#include "platform/QtMainDispatcher.h"

#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvel::platform {

void installQtMainDispatcher()
{
    setMainDispatcher([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
}

} // namespace quorvel::platform
