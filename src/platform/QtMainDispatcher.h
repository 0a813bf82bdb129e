#pragma once

namespace quorvel::platform {

// Routes postToMain() onto the running QCoreApplication's event loop.
void installQtMainDispatcher();

} // namespace quorvel::platform
