#pragma once

#include "store/DBFunctionForQuorvel.h"
#include "views/offline/OfflineNoteKey.h"

#include <vector>

namespace quorvel::pen {
struct OffLineData;
struct OffLineStroke;
}

namespace quorvel::views {

// A stroke from a pen's memory as the store keeps it: under the note being moved (not the chunk's
// own address) and the stroke's page, black, without a link, not synchronised.
store::StrokeEntry offlineStrokeEntry(const pen::OffLineStroke& stroke, const OfflineNoteKey& note);

// Every stroke of the chunk in one transaction; strokes stored by an earlier attempt at the same note
// are skipped. Answers whether the transaction committed, durably: a committed chunk survives a power
// cut. Runs on the caller's (the pen's parsing) queue.
bool storeOfflineChunk(const pen::OffLineData& chunk, const OfflineNoteKey& note);

} // namespace quorvel::views
