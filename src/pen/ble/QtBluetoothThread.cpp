/*
 * Wraps a QThread with a context object moved onto it. post() queues a function on that object, so
 * the function runs on the thread in the order it was posted. stop() marks the thread stopped
 * under the mutex, queues the final work and quit, then waits for the thread to end and drops the
 * context.
 */
#include "pen/ble/QtBluetoothThread.h"

#include <QMetaObject>

namespace quorvel::pen::ble {

QtBluetoothThread::QtBluetoothThread(const QString& name)
    : context_(std::make_unique<QObject>())
{
    thread_.setObjectName(name);
    context_->moveToThread(&thread_);
    thread_.start();
}

QtBluetoothThread::~QtBluetoothThread()
{
    stop();
}

bool QtBluetoothThread::post(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return false;
    // A queued call runs later on the context's thread, even when post() is called from that
    // thread itself.
    return QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

void QtBluetoothThread::stop(std::function<void()> last)
{
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
        // Queued after everything already posted, so the radio objects go last.
        QMetaObject::invokeMethod(
            context_.get(),
            [this, last = std::move(last)] {
                if (last)
                    last();
                thread_.quit();
            },
            Qt::QueuedConnection);
    }
    // Waits outside the lock: work still running on the thread may call post(), which must find
    // stopped_ set rather than block on the mutex.
    thread_.wait();
    // Destroyed only after the thread has ended, so no queued call can still reach it.
    context_.reset();
}

} // namespace quorvel::pen::ble
