// The program's real start-up, timed from the entry until the main window is exposed; then it quits.
#include "ExposedTimer.h"

#include "app/AppDelegate.h"
#include "app/QuorvelProgram.h"

int main(int argc, char* argv[])
{
    const auto start = std::chrono::steady_clock::now();
    quorvel::app::ProgramHooks hooks;
    hooks.delegateReady = [start](quorvel::app::AppDelegate& delegate) {
        reportWhenExposed(delegate.zorWindowController(), start, [&delegate] { delegate.terminate(); });
    };
    return quorvel::app::runQuorvel(argc, argv, hooks);
}
