#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <vector>

namespace quorvel::shell {

// Notifications through the desktop's freedesktop notification service (org.freedesktop.Notifications
// on the session bus). Each shown notification's id is kept, so the program can take them all off
// the desktop when it quits. Main thread.
class DesktopNotifications final : public QObject {
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    // Summary: the title, or "Quorvel" when it is empty; body: the subtitle and the body on two lines,
    // escaped, since services may read the body as markup. No sound. Failures are only traced.
    void show(const QString& title, const QString& subtitle, const QString& body);
    // Closes every notification shown so far whose id has arrived.
    void closeDelivered();

    std::size_t deliveredCount() const { return ids_.size(); }

private:
    QDBusConnection bus_;
    std::vector<quint32> ids_;
};

} // namespace quorvel::shell
