/*
 * Follows logind's PrepareForSleep signal on the given bus: before sleep it runs the sleep
 * callback, and after wake it runs the wake callback. Once the signal is followed, it asks without
 * blocking for a "delay" inhibitor. At sleep it runs the steps and then drops that inhibitor so
 * the machine may go on. At wake it asks for a new one. A request counter, shared by the asking
 * and releasing steps, makes sure only the answer to the newest request is kept.
 */
#include "app/SleepWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtGlobal>

namespace quorvel::app {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

SleepWatcher::SleepWatcher(const QDBusConnection& bus, std::function<void()> goToSleep, std::function<void()> wake,
                           QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , goToSleep_(std::move(goToSleep))
    , wake_(std::move(wake))
{
    if (!bus_.isConnected()) {
        qWarning("No system bus: sleep and wake are not followed");
        return;
    }
    // The old-style SLOT form is needed for a named slot; if this connect fails, no inhibitor is
    // ever asked for, so sleep is never delayed.
    watching_ = bus_.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
    if (!watching_) {
        qWarning("Cannot follow sleep and wake: %s", qPrintable(bus_.lastError().message()));
        return;
    }
    takeInhibitor();
}

SleepWatcher::~SleepWatcher()
{
    // Disconnects only what the constructor managed to connect.
    if (watching_)
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                        SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool start)
{
    if (start) {
        if (goToSleep_)
            goToSleep_();
        // The machine may sleep once the steps have run.
        releaseInhibitor();
        return;
    }
    if (wake_)
        wake_();
    takeInhibitor();
}

void SleepWatcher::takeInhibitor()
{
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Quorvel") << QStringLiteral("Disconnecting the pens")
         << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Each request takes the next number. If a release has bumped the counter before the answer
    // arrives (asked as 1, then sleep made it 2), the descriptor is not kept, so nothing holds the
    // machine after sleep has begun.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request = ++inhibitorRequest_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                // A refused request leaves no inhibitor until the next wake asks again.
                if (reply.isError()) {
                    qWarning("No sleep inhibitor: %s", qPrintable(reply.error().message()));
                    return;
                }
                if (request == inhibitorRequest_)
                    inhibitor_ = reply.value();
            });
}

void SleepWatcher::releaseInhibitor()
{
    ++inhibitorRequest_;
    // The last copy of the descriptor closes it, which is what logind waits for.
    inhibitor_ = QDBusUnixFileDescriptor();
}

} // namespace quorvel::app
