#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/OffLineData.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::pen {

class ZorPenHelper;

// The shared holder of the stored note and page lists that the pen views collect through the hub.
class OfflineDataHelper : public std::enable_shared_from_this<OfflineDataHelper> {
public:
    struct State {
        std::vector<OfflineNoteList::Note> offlineNoteList;
        std::vector<OfflinePageList> offlinePageList;
        std::optional<OffLineData> offlineData;
        std::string testString;
        bool isOfflinePagesAdded = true;
        std::vector<std::string> connectedPenMacAddressList;
        std::vector<std::pair<std::string, std::optional<OfflinePageList>>> offlinePenDataList;
        bool isOfflineDataShouldMove = false;
        std::map<std::string, OfflinePageList> penOfflinePageListDict;
    };

    // The hub whose table the page-list requests go through; held weakly.
    explicit OfflineDataHelper(std::weak_ptr<ZorPenHelper> hub);

    // Reads or changes the lists under the helper's lock.
    template <typename Work>
    auto withState(Work&& work)
    {
        std::lock_guard lock(mutex_);
        return work(state_);
    }
    State state() const;

    // The hub's note-list closure: asks the pen under `macAddress` for the pages of each note, in
    // order. The table is looked up afresh for every note; notes of a pen not in it are skipped.
    void requestOfflinePageListsOfPens(const OfflineNoteList& list, const std::string& macAddress);
    // The hub's page-list closure: appends each page list; does nothing once the helper is gone.
    std::function<void(const OfflinePageList&, const std::string&)> appendOfflineListEntry();

private:
    const std::weak_ptr<ZorPenHelper> hub_;
    mutable std::mutex mutex_;
    State state_;
};

} // namespace quorvel::pen
