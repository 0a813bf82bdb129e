#include "views/offline/OfflineChunkStore.h"

#include "pen/wire/OffLineData.h"
#include "store/DBFunctionForPenData.h"
#include "store/db/DefaultDatabase.h"

namespace quorvel::views {

store::StrokeEntry offlineStrokeEntry(const pen::OffLineStroke& stroke, const OfflineNoteKey& note)
{
    store::StrokeEntry entry;
    entry.mac = note.mac;
    entry.noteInfo = std::to_string(note.section) + "_" + std::to_string(note.owner) + "_" + std::to_string(note.note)
                     + "_" + std::to_string(stroke.pageId);
    entry.dots.reserve(stroke.dotArray.size());
    for (const pen::Dot& dot : stroke.dotArray)
        entry.dots.emplace_back(dot.nTimeDelta, dot.xtilt, dot.ytilt, dot.force, dot.x, dot.y,
                                static_cast<float>(dot.twist));
    entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
    entry.startTimeMilliSec = std::to_string(stroke.downTime);
    entry.endTimeMilliSec = std::to_string(stroke.upTime);
    // The pen's own tip colour is not kept: strokes from its memory are black like every other.
    entry.penTipColor = store::kStrokeColorOpaqueBlack;
    entry.isSynchronized = false;
    return entry;
}

bool storeOfflineChunk(const pen::OffLineData& chunk, const OfflineNoteKey& note)
{
    std::vector<store::StrokeEntry> entries;
    entries.reserve(chunk.strokeArray.size());
    for (const pen::OffLineStroke& stroke : chunk.strokeArray)
        entries.push_back(offlineStrokeEntry(stroke, note));
    store::Database* database = store::defaultDatabase();
    if (!database)
        return false;
    // The pen is told Success once this commits, and may then drop the chunk: it must survive a power cut.
    const store::Database::DurableCommits durable(*database);
    return store::addStrokesToDB(std::move(entries), store::StoredStroke::skip);
}

} // namespace quorvel::views
