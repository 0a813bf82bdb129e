#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <cstdint>
#include <functional>

namespace quorvel::app {

// Follows the machine's sleep and wake through logind's PrepareForSleep. It holds a "delay"
// inhibitor, so the machine waits until the sleep steps have run; then it lets go, and takes a
// new one at wake. Without the bus it only logs. Main thread.
class SleepWatcher final : public QObject {
    Q_OBJECT
public:
    // `bus` is the system bus in the program.
    SleepWatcher(const QDBusConnection& bus, std::function<void()> goToSleep, std::function<void()> wake,
                 QObject* parent = nullptr);
    ~SleepWatcher() override;

    bool isWatching() const { return watching_; }
    bool holdsInhibitor() const { return inhibitor_.isValid(); }

private slots:
    // QtDBus delivers signals to named slots only.
    void prepareForSleep(bool start);

private:
    void takeInhibitor();
    void releaseInhibitor();

    QDBusConnection bus_;
    std::function<void()> goToSleep_;
    std::function<void()> wake_;
    bool watching_ = false;
    QDBusUnixFileDescriptor inhibitor_;
    // An answer to an inhibitor request made before the last release is let go at once.
    std::uint64_t inhibitorRequest_ = 0;
};

} // namespace quorvel::app
