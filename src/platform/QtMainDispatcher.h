#pragma once

#include <functional>

namespace quorvel::platform {

// Routes postToMain() onto the running QCoreApplication's event loop.
void installQtMainDispatcher();

// Whether the caller runs on the running QCoreApplication's thread; false without one.
bool onMainThread();

// Runs `work` at once on that thread, else posts it there.
void runOnMain(std::function<void()> work);

} // namespace quorvel::platform
