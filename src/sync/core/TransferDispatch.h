#pragma once

#include "sync/core/TaskGroup.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvel::sync {

// Starts one transfer per name, in order, all at once, each with its own place in a new group, and
// ends the step once, queued onto the main thread, when the last of them has left: at once when
// there is none. A transfer leaves its place exactly once, however it ends.
void dispatchTransfers(const std::vector<std::string>& names,
                       const std::function<void(const std::string& name, TaskGroup::Membership)>& start,
                       std::function<void()> stepEnded);

} // namespace quorvel::sync
