#pragma once

#include "store/records/ExtensionStrokeData.h"
#include "sync/InkServerRecords.h"
#include "sync/core/SyncErrorType.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Stored strokes turned into the ink store's strokes, one at a time as the store hands them out.
namespace quorvel::sync {

// Page key (the note address) to its converted strokes, in conversion order.
using StrokesInPage = std::map<std::string, std::vector<Stroke>>;
// Recording file name to the page keys holding at least one stroke linked to it.
using AudioFileInfoDict = std::map<std::string, std::set<std::string>>;

// Appends the stroke's ink-store form under its page key and, for an audio link, notes the page
// under the recording's name. A link that does not decode leaves the stroke without one and is told
// to the error sink.
void makeStrokeForInkServer(const store::ExtensionStrokeData& strokeData, StrokesInPage& strokesInPage,
                            AudioFileInfoDict& audioFileInfoDict, const SyncErrorReport& errorSink);

// The stroke's ink-store form.
Stroke makeInkServerStroke(const store::ExtensionStrokeData& strokeData, const SyncErrorReport& errorSink);
// The recording an audio link text points to; "" for any other link, or none.
std::string linkedAudioFileName(std::string_view ombrithJsonStr, const SyncErrorReport& errorSink);

// Pairs of user-perceived characters joined by ":" ("a1b2c3" gives "a1:b2:c3").
std::string inkStoreMacText(std::string_view mac);

// A stored time text in milliseconds; 0 unless the whole text is a finite decimal number.
double inkStoreTime(std::string_view text);

} // namespace quorvel::sync
