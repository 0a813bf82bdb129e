#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

namespace quorvel::app {

// The one way the program ends: the Quit items, the window's close without a tray, SIGTERM, SIGINT
// and the application's own aboutToQuit all come here, and the quit steps run once.
class QuitPath final : public QObject {
public:
    // exit ends the event loops (QCoreApplication::exit when not given).
    QuitPath(std::vector<std::function<void()>> steps, std::function<void(int status)> exit,
             QObject* parent = nullptr);
    ~QuitPath() override;

    // Runs the steps (the first time only) and ends every running event loop with the status.
    void quit(int status = 0);
    // Runs the steps without ending the program, as the application ends by other means.
    void runStepsOnce();
    bool isQuitting() const { return quitting_; }

    // SIGTERM and SIGINT reach quit(0) on the event loop, even inside a modal dialog's loop: the
    // handlers only write a byte to a pipe that the loop watches.
    void watchTerminationSignals();

private:
    void readSignalPipe();

    std::vector<std::function<void()>> steps_;
    std::function<void(int status)> exit_;
    bool stepsRun_ = false;
    bool quitting_ = false;
    QSocketNotifier* signalNotifier_ = nullptr;
};

} // namespace quorvel::app
