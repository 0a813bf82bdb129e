#include "platform/QtMainDispatcher.h"

#include "platform/MainQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <deque>
#include <mutex>

namespace quorvel::platform {
namespace {

// The closures wait in a queue of ours, under a lock that the thread sanitizer sees; Qt's event only
// wakes the main thread and carries nothing of them. (Qt's own locks are invisible to a sanitizer
// that Qt was not built with: closures carried inside its events would look unordered.) One event per
// closure, so that each runs in its own turn, in the order posted.
class MainWork final : public QObject {
public:
    static constexpr QEvent::Type kRun = QEvent::Type(QEvent::User + 0x5157);

    void post(std::function<void()> work)
    {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(work));
        }
        QCoreApplication::postEvent(this, new QEvent(kRun));
    }

protected:
    // Qt reads the event (its only kind here) on our behalf: not even its type is read by our code.
    void customEvent(QEvent*) override
    {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        // The work may open a nested loop (a modal alert). Under GLib, such a loop delivers none of
        // the events posted before this one's delivery began until something new is posted: without
        // this wake-up the closures and socket reads already waiting would wait for the loop to end.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
        next();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};

} // namespace

void installQtMainDispatcher()
{
    // Made on the main thread and kept for the life of the process, like the application's statics.
    static MainWork* const mainWork = [] {
        auto* made = new MainWork;
        made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    setMainDispatcher([](std::function<void()> work) { mainWork->post(std::move(work)); });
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
