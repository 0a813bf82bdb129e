/*
 * Asking for notify only after all transfers have entered keeps a transfer that ends inside start
 * from ending the step early; with no names the step ends at once.
 */
#include "sync/core/TransferDispatch.h"

namespace quorvel::sync {

void dispatchTransfers(const std::vector<std::string>& names,
                       const std::function<void(const std::string& name, TaskGroup::Membership)>& start,
                       std::function<void()> stepEnded)
{
    const auto group = TaskGroup::make();
    for (const std::string& name : names)
        start(name, group->enter());
    group->notify(std::move(stepEnded));
}

} // namespace quorvel::sync
