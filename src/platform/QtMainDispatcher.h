#pragma once

#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::platform {

// Routes postToMain() onto the running QCoreApplication's event loop.
void installQtMainDispatcher();

// Whether the caller runs on the running QCoreApplication's thread; false without one.
bool onMainThread();

// Runs `work` at once on that thread, else posts it there.
void runOnMain(std::function<void()> work);

// Observes `name` with a handler that runs on that thread, as long as `alive` lasts: posters on other
// threads (a pen's queue, the bridge) reach a view only there.
ScopedObserver observeOnMain(NotificationCenter& center, std::string name, std::weak_ptr<const void> alive,
                             std::function<void(const Notification&)> handler);

} // namespace quorvel::platform
