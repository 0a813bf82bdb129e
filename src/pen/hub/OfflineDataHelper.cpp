/*
 * Routes the hub's offline callbacks: a note list becomes one page-list request per note on the
 * pen's parser, and each page list that comes back is appended to the shared state under the
 * helper's lock.
 */
#include "pen/hub/OfflineDataHelper.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/Trace.h"

namespace quorvel::pen {

OfflineDataHelper::OfflineDataHelper(std::weak_ptr<ZorPenHelper> hub) : hub_(std::move(hub)) {}

OfflineDataHelper::State OfflineDataHelper::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void OfflineDataHelper::requestOfflinePageListsOfPens(const OfflineNoteList& list, const std::string& macAddress)
{
    // With the hub gone there is no table to find pens in, so the whole list is dropped.
    const auto hub = hub_.lock();
    if (!hub)
        return;
    for (const OfflineNoteList::Note& note : list.notes) {
        const auto pen = hub->penForMacAddress(macAddress);
        if (!pen)
            continue;
        if (!pen->parser) {
            platform::trace("requestOfflinePageListsOfPens: the pen has no parser. mac:", macAddress);
            continue;
        }
        pen->parser->requestOfflinePageList(note.section, note.owner, note.note);
    }
}

std::function<void(const OfflinePageList&, const std::string&)> OfflineDataHelper::appendOfflineListEntry()
{
    // Captured weakly so the closure held by the hub does not keep the helper alive; the MAC
    // address argument is ignored.
    return [weakHelper = weak_from_this()](const OfflinePageList& pages, const std::string&) {
        if (const auto helper = weakHelper.lock())
            helper->withState([&](State& state) { state.offlinePageList.push_back(pages); });
    };
}

} // namespace quorvel::pen
