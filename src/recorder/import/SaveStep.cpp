/*
 * Writes an import's strokes to the database on a serial worker.
 * offlineStorkeAndDotDataSynchronization moves the session's stroke and dot maps into a shared
 * Job. linkStrokesToAudio then walks each note key, turns strokes with dots into entries linked to
 * the audio they overlap, and writes them in batches, while strokes without dots are only counted
 * against what the store holds. The counts and stored keys go to the main thread, where they end
 * the save step. A raised stop flag or a cancelled session ends the walk without reporting.
 */
#include "recorder/import/SaveStep.h"

#include "bridge/LinkCommands.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "recorder/import/AudioLinking.h"
#include "store/DBFunctionForPenData.h"
#include "store/db/DefaultDatabase.h"

#include <algorithm>
#include <utility>

namespace quorvel::recorder {

using platform::trace;

store::NewStrokesResult DatabaseStrokeWriter::addStrokesToDB(const std::string& account,
                                                              std::vector<store::StrokeEntry> entries, bool last)
{
    // Without a database the result is empty; the caller reads its committed flag as for any
    // write.
    store::Database* database = store::defaultDatabase();
    if (!database)
        return {};
    if (!last)
        return store::addNewStrokesToDB(account, std::move(entries));
    // The device is wiped once this commits: it must survive a power cut.
    const store::Database::DurableCommits durable(*database);
    return store::addNewStrokesToDB(account, std::move(entries));
}

std::optional<std::size_t> DatabaseStrokeWriter::countHeldStrokes(const std::string& account,
                                                                   std::span<const store::StrokeEntry> entries)
{
    return store::countHeldStrokes(account, entries);
}

struct SaveStep::Job {
    std::map<std::string, std::vector<OfflineStrokeData>> strokes;
    std::map<std::string, OfflineDotFile> dots;
    std::vector<TavoAudioData> audioList;
    std::string account;
    StrokeWriter* writer = nullptr;
    const ImportSession* session = nullptr;  // alive while the queue runs: the step owns both
    // Shared with the step, so raising it in the destructor reaches a job already running.
    std::shared_ptr<std::atomic<bool>> stop;
    // Posts to the main thread go through this weak pointer and are dropped once the session is
    // gone.
    std::weak_ptr<ImportSession> weakSession;
    SaveCounts counts;
};

namespace {

store::StrokeEntry strokeEntry(const OfflineStrokeData& stroke, std::span<const OfflineDotData> dots,
                               std::span<const TavoAudioData> audioList, const std::string& account)
{
    store::StrokeEntry entry;
    entry.account = account;
    entry.mac = stroke.mac;
    entry.noteInfo = stroke.noteInfo;
    entry.dots.reserve(dots.size());
    for (const OfflineDotData& dot : dots)
        entry.dots.emplace_back(dot.offlineDotTimeDelta, dot.xtilt, dot.ytilt, dot.force, dot.x, dot.y, dot.twist);
    // Computed from the converted dots, so it has to follow the loop above.
    entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
    // An audio command is attached only when audioLinkFor finds a recording for the stroke's down
    // time.
    if (const auto link = audioLinkFor(stroke.downTime, audioList))
        entry.ombrithJsonStr =
            bridge::OmbrithJson::AudioCMD{"audio", stroke.downTime, "audio", link->fileName, link->playTimeMs}
                .jsonString();
    entry.startTimeMilliSec = stroke.downTime;
    entry.endTimeMilliSec = stroke.upTime;
    // The device's own colour is not kept: imported strokes are black.
    entry.penTipColor = store::kStrokeColorOpaqueBlack;
    entry.isSynchronized = false;
    return entry;
}

void showProgress(const std::weak_ptr<ImportSession>& weak, int percent)
{
    platform::postToMain([weak, percent] {
        // Progress that arrives after a cancel, or after the session is gone, is dropped.
        if (const auto session = weak.lock(); session && !session->isCancelled()) {
            session->dataTransferProgress = percent;
            session->updateProgressView();
        }
    });
}

} // namespace

SaveStep::SaveStep(std::shared_ptr<ImportSession> session, StrokeWriter& writer, std::string account)
    : session_(std::move(session)), writer_(writer), account_(std::move(account))
{
}

SaveStep::~SaveStep()
{
    *stop_ = true;
    queue_.shutdown();
}

void SaveStep::offlineStorkeAndDotDataSynchronization()
{
    trace("====== offlineStorkeAndDotDataSynchronization =====");
    session_->dataTransferProgress = 0;
    session_->updateProgressView();
    session_->setStatusText("Tavo_data_synchronize");

    auto job = std::make_shared<Job>();
    // The maps are moved out and then cleared, because a moved-from map is valid but its contents
    // are unspecified.
    job->strokes = std::move(session_->offlineStrokeDataDict);
    job->dots = std::move(session_->offlineDotDataDict);
    session_->offlineStrokeDataDict.clear();
    session_->offlineDotDataDict.clear();
    // Copied rather than moved: the session keeps its audio list, which wipePlan reads for the
    // outputs.
    job->audioList = session_->audioFileDataArray;
    job->account = account_;
    job->writer = &writer_;
    job->session = session_.get();
    job->stop = stop_;
    job->weakSession = session_;
    queue_.post([job] { linkStrokesToAudio(*job); });
}

void SaveStep::linkStrokesToAudio(Job& job)
{
    // The batches that will be written, so the last of them is known before it is written.
    std::size_t total = 0;
    std::size_t batches = 0;
    // Batches never span keys, because each key's remainder is flushed at its end. If the batch
    // size were 100, a key with 250 storable strokes would count as 3 batches.
    for (const auto& [key, strokes] : job.strokes) {
        const auto dotFile = job.dots.find(key);
        std::size_t storable = 0;
        for (const OfflineStrokeData& stroke : strokes) {
            ++total;
            if (!dotsOf(stroke, dotFile == job.dots.end() ? nullptr : &dotFile->second).empty())
                ++storable;
        }
        batches += (storable + kStrokesPerBatch - 1) / kStrokesPerBatch;
    }
    std::size_t processed = 0;
    std::size_t written = 0;
    int shownPercent = -1;
    std::vector<store::StrokeEntry> batch;
    const auto write = [&](const std::string& key) {
        const std::size_t size = batch.size();
        // Only the final batch is written durably. If every stroke lacks dots, batches is 0 and
        // nothing is written.
        const bool last = ++written == batches;
        const store::NewStrokesResult result = job.writer->addStrokesToDB(job.account, std::exchange(batch, {}), last);
        // A batch that does not commit counts all its strokes as failed and leaves its key out of
        // keysStored.
        if (!result.committed) {
            job.counts.failed += static_cast<int>(size);
            return;
        }
        job.counts.stored += static_cast<int>(result.stored);
        job.counts.alreadyStored += static_cast<int>(result.skipped);
        job.counts.keysStored.insert(key);
    };
    // Only the key is looked up: a stroke without dots is never stored.
    std::vector<store::StrokeEntry> dotless;
    const auto lookUpDotless = [&](const std::string& key) {
        if (dotless.empty())
            return;
        const std::size_t count = dotless.size();
        // An unknown count is taken as none held. The min keeps count - held from wrapping if the
        // store answers more than were asked.
        const std::size_t held = std::min(job.writer->countHeldStrokes(job.account, dotless).value_or(0), count);
        trace("strokes without dots:", key, count, "held already:", held);
        job.counts.alreadyStored += static_cast<int>(held);
        job.counts.skipped += static_cast<int>(count - held);
        if (held == count)
            job.counts.keysStored.insert(key);
        dotless.clear();
    };
    for (const auto& [key, strokes] : job.strokes) {
        const auto dotFile = job.dots.find(key);
        for (const OfflineStrokeData& stroke : strokes) {
            // Checked before each stroke, so a cancel ends the walk within one stroke.
            if (*job.stop || job.session->isCancelled())
                return;  // no count, no completion: the cancel has deleted the recordings
            // Taken before this stroke is counted, so the first value is 0 and the loop never
            // shows 100. total is above 0 whenever a stroke is reached.
            const int percent = static_cast<int>(processed * 100 / total);
            if (percent != shownPercent)
                showProgress(job.weakSession, shownPercent = percent);
            ++processed;
            const auto dots = dotsOf(stroke, dotFile == job.dots.end() ? nullptr : &dotFile->second);
            if (dots.empty()) {
                store::StrokeEntry& entry = dotless.emplace_back();
                entry.mac = stroke.mac;
                entry.noteInfo = stroke.noteInfo;
                entry.startTimeMilliSec = stroke.downTime;
                continue;
            }
            batch.push_back(strokeEntry(stroke, dots, job.audioList, job.account));
            if (batch.size() == kStrokesPerBatch)
                write(key);
        }
        // The key's last partial batch and its dotless strokes are handled before the next key.
        // The cancel is checked again first, because a write may follow.
        if (!batch.empty() || !dotless.empty()) {
            if (*job.stop || job.session->isCancelled())
                return;
            if (!batch.empty())
                write(key);
            lookUpDotless(key);
        }
    }
    // The single fileFinishedCount step below is the one that handleListing added to the total.
    platform::postToMain([weak = job.weakSession, counts = std::move(job.counts)]() mutable {
        const auto session = weak.lock();
        if (!session || session->isCancelled())
            return;
        // finishStrokeSaving
        trace("stored", counts.stored, "failed", counts.failed, "skipped", counts.skipped, "already stored",
              counts.alreadyStored);
        session->skippedStrokeCount = counts.skipped;
        session->failedStrokeCount = counts.failed;
        session->alreadyStoredStrokeCount = counts.alreadyStored;
        session->storedPenDataKeys = std::move(counts.keysStored);
        session->dataTransferProgress = 100;
        session->updateProgressView();
        session->fileFinishedCount += 1;
        session->checkTransferFinished();
    });
}

} // namespace quorvel::recorder
