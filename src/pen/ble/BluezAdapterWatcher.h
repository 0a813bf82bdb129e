#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusMessage;

namespace quorvel::pen::ble {

// Tells when a Bluetooth adapter appears or goes away, from BlueZ's object manager: Qt Bluetooth's
// local device stays with the adapter it was made for (or with none) and never hears of a new one.
// Signals arrive on the thread that made the watcher. Without the bus it only logs.
class BluezAdapterWatcher final : public QObject {
    Q_OBJECT
public:
    // `bus` is the system bus in the program.
    BluezAdapterWatcher(const QDBusConnection& bus, std::function<void()> adaptersChanged, QObject* parent = nullptr);
    ~BluezAdapterWatcher() override;

    bool isWatching() const { return watching_; }

private slots:
    // QtDBus delivers signals to named slots only.
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);

private:
    void connectSignals(bool on);

    QDBusConnection bus_;
    std::function<void()> adaptersChanged_;
    bool watching_ = false;
};

} // namespace quorvel::pen::ble
