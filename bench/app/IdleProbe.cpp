// The program's real start-up, left running: prints "exposed <ms>" once the main window is exposed,
// then idles until it is ended.
#include "ExposedTimer.h"

#include "app/AppDelegate.h"
#include "app/QuorvelProgram.h"

int main(int argc, char* argv[])
{
    const auto start = std::chrono::steady_clock::now();
    quorvel::app::ProgramHooks hooks;
    hooks.delegateReady = [start](quorvel::app::AppDelegate& delegate) {
        reportWhenExposed(delegate.zorWindowController(), start, [] {});
    };
    return quorvel::app::runQuorvel(argc, argv, hooks);
}
