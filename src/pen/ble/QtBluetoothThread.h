#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

namespace quorvel::pen::ble {

// The one thread on which every Qt Bluetooth object lives and every radio callback runs: it plays
// the role of the central's serial queue. Qt's Bluetooth objects are not thread-safe, so every call
// from elsewhere hops onto it with post().
class QtBluetoothThread {
public:
    explicit QtBluetoothThread(const QString& name);
    // Stops the thread (see stop()). Must not run on the thread itself.
    ~QtBluetoothThread();
    QtBluetoothThread(const QtBluetoothThread&) = delete;
    QtBluetoothThread& operator=(const QtBluetoothThread&) = delete;

    // Runs the work on the thread, after what was posted before it; false (and nothing runs) once stopped.
    bool post(std::function<void()> work);
    // Runs `last` on the thread, refuses further posts, then ends the thread; idempotent.
    void stop(std::function<void()> last = {});
    bool isCurrent() const { return QThread::currentThread() == &thread_; }

private:
    QThread thread_;
    std::unique_ptr<QObject> context_;
    std::mutex mutex_;
    bool stopped_ = false;
};

} // namespace quorvel::pen::ble
