#pragma once

#include <functional>
#include <memory>

namespace quorvel::shell {
class Alerts;
}

namespace quorvel::app {

class AppDelegate;
struct LaunchServices;

// Where a test or benchmark build of the program adds to it; the program itself uses none.
struct ProgramHooks {
    // Runs in a later start just before it hands its request to the running one.
    std::function<void()> handingOver;
    // Makes the alerts every part of the program shows through, in place of its own.
    std::function<std::shared_ptr<shell::Alerts>()> makeAlerts;
    // Runs after the program's services are made, before the delegate takes them.
    std::function<void(LaunchServices&)> adjustServices;
    // Runs once the delegate exists and its launch is queued.
    std::function<void(AppDelegate&)> delegateReady;
};

// The program: the single-instance rule first (a later start hands over and returns its status),
// then the services, the application delegate and the event loop.
int runQuorvel(int argc, char* argv[], const ProgramHooks& hooks = {});

} // namespace quorvel::app
