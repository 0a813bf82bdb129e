/*
 * Shows notifications by sending Notify to the freedesktop notification service on the given bus,
 * and keeps the id each successful reply returns. closeDelivered sends CloseNotification for every
 * kept id and then forgets them all. Both calls are asynchronous, so an id exists only once its
 * reply has come back, and a notification whose reply is still pending is not closed.
 */
#include "shell/desktop/DesktopNotifications.h"

#include "platform/Trace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quorvel::shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

void DesktopNotifications::show(const QString& title, const QString& subtitle, const QString& body)
{
    QStringList lines;
    // Empty parts are skipped, so an empty subtitle with a body gives one line and no blank line
    // before it.
    for (const QString& line : {subtitle, body}) {
        if (!line.isEmpty())
            lines.append(line.toHtmlEscaped());
    }
    QDBusMessage message = call(QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaces-id 0 for a new notification, no
    // icon, summary, body, no actions, hints, and expire timeout -1 for the server's default.
    message << QStringLiteral("Quorvel") << quint32(0) << QString() << (title.isEmpty() ? QStringLiteral("Quorvel") : title)
            << lines.join(QLatin1Char('\n')) << QStringList()
            << QVariantMap{{QStringLiteral("suppress-sound"), true},
                           {QStringLiteral("category"), QStringLiteral("x-quorvel.showUserNotification")}}
            << qint32(-1);
    // The watcher is parented to this object, so a reply that never comes is dropped with it.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<quint32> reply = *finished;
        if (reply.isError()) {
            platform::trace("Error:", reply.error().message().toStdString());
            return;
        }
        // Only a successful reply leaves an id, so a failed show is never closed later.
        ids_.push_back(reply.value());
    });
}

void DesktopNotifications::closeDelivered()
{
    for (const quint32 id : ids_) {
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message << id;
        // send waits for no reply, so a failed close is not seen.
        bus_.send(message);
    }
    ids_.clear();
}

} // namespace quorvel::shell
