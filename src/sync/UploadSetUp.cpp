/*
 * Walks the account's unsynchronised strokes once and gathers three things: the largest data
 * number seen, each page's strokes with their start times, and, for every recording a stroke links
 * to, the set of pages that link to it.
 */
#include "sync/UploadSetUp.h"

#include "platform/Trace.h"
#include "store/DBFunctionForQuorvel.h"

#include <unordered_map>

namespace quorvel::sync {

SynchronizeData setUpSynchronizeData(std::string_view account, const SyncErrorReport& errorSink)
{
    platform::trace("setUpSynchronizeData, account:", account);
    SynchronizeData data;
    std::unordered_map<std::string, std::size_t> pageOf;
    store::getUnsynchronizedStrokeIndex(account).forEach([&](store::ExtensionStrokeData&& stroke) {
        data.lastSynchronizeStrokeDataNumber = std::max(data.lastSynchronizeStrokeDataNumber, stroke.dataNumber);
        // pageOf maps a page key to its slot in strokesInPage. The slot is the vector's size
        // before the push, so pages arriving as a, b, a land in slots 0, 1, 0, and pages keep the
        // order in which they first appear.
        const auto [page, added] = pageOf.try_emplace(stroke.noteInfo, data.strokesInPage.size());
        if (added)
            data.strokesInPage.push_back(PageStrokes{stroke.noteInfo, {}});
        data.strokesInPage[page->second].strokes.push_back(
            IndexedStroke{stroke.dataNumber, inkStoreTime(stroke.startTimeMilliSec)});
        if (const std::string recording = linkedAudioFileName(stroke.ombrithJsonStr, errorSink); !recording.empty())
            data.audioFileInfoDict[recording].insert(stroke.noteInfo);
    });
    return data;
}

} // namespace quorvel::sync
