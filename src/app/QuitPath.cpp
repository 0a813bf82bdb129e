/*
 * Funnels every way out of the program into one quit. quit() runs the shutdown steps at most once
 * and then calls the exit function; aboutToQuit also runs the steps. SIGTERM and SIGINT become a
 * quit on the event loop through a self-pipe. The pipe's ends are file-level statics shared with
 * the signal handler, so only one object sets them up until it is destroyed.
 */
#include "app/QuitPath.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace quorvel::app {
namespace {

// The pipe's ends; the signal handler may touch nothing else.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // Only async-signal-safe calls happen here. errno is saved and restored so that the
    // interrupted code sees no change. A failed write is ignored, because one unread byte is
    // enough to wake the loop.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitPath::QuitPath(std::vector<std::function<void()>> steps, std::function<void(int status)> exit, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), exit_(std::move(exit))
{
    if (!exit_)
        exit_ = [](int status) { QCoreApplication::exit(status); };
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &QuitPath::runStepsOnce);
}

QuitPath::~QuitPath()
{
    // Only an object that installed the handlers restores the default actions and closes the pipe.
    // Resetting the ends to -1 lets a later object watch again.
    if (signalNotifier_) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &fallback, nullptr);
        ::sigaction(SIGINT, &fallback, nullptr);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void QuitPath::runStepsOnce()
{
    // exchange sets the flag and returns its old value, so a second call returns here, for example
    // aboutToQuit arriving after quit().
    if (std::exchange(stepsRun_, true))
        return;
    for (const auto& step : steps_)
        step();
}

void QuitPath::quit(int status)
{
    // A second quit, for example a signal during shutdown, is ignored, even when it carries
    // another status.
    if (std::exchange(quitting_, true))
        return;
    platform::trace("Quorvel quits with status", status);
    runStepsOnce();
    // exit() ends nested loops too (a modal alert's), and any loop started afterwards returns at once.
    exit_(status);
}

void QuitPath::watchTerminationSignals()
{
    if (signalNotifier_ || signalPipe[0] >= 0)
        return;
    // Non-blocking, so the handler's write never blocks and the drain loop stops once the pipe is
    // empty. Close-on-exec keeps the ends out of started processes.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        platform::trace("QuitPath: no signal pipe, errno", errno);
        return;
    }
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &QuitPath::readSignalPipe);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void QuitPath::readSignalPipe()
{
    char bytes[16];
    // Drains every queued byte, so several signals lead to one quit(0).
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    quit(0);
}

} // namespace quorvel::app
