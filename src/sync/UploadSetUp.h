#pragma once

#include "sync/StrokeConversion.h"
#include "sync/core/SendingList.h"

#include <cstdint>
#include <string_view>

namespace quorvel::sync {

// What a run's set-up takes from the store: the plan of its stroke upload and its recordings' pages.
struct SynchronizeData {
    std::int64_t lastSynchronizeStrokeDataNumber = 0;  // the largest number taken; 0 when none
    PageStrokeIndex strokesInPage;                     // numbers and start times by page key
    AudioFileInfoDict audioFileInfoDict;               // recording name to the pages linking to it
};

// One walk of the account's unsynchronised strokes in ascending number, without their dots; the
// strokes themselves are read again, a group at a time, when their request is made. Strokes stored
// after this are left to the next run.
// A link that does not decode is told to the error sink.
SynchronizeData setUpSynchronizeData(std::string_view account, const SyncErrorReport& errorSink);

} // namespace quorvel::sync
