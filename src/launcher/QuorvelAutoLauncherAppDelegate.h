#pragma once

#include <QObject>

namespace quorvel::launcher {

// What the launcher hands to the desktop: the main program's own URL scheme, which starts or
// raises it.
inline constexpr char kMainApplicationURL[] = "quorvel://";

// The launcher's only job: once the event loop runs, ask the desktop to open the main program, then
// stay idle. Whether the desktop managed it is not looked at, and nothing is retried.
class QuorvelAutoLauncherAppDelegate final : public QObject {
public:
    explicit QuorvelAutoLauncherAppDelegate(QObject* parent = nullptr);

    // Queues one launchMainApplication() for the event loop's first turn.
    void applicationDidFinishLaunching();
    static void launchMainApplication();
};

} // namespace quorvel::launcher
