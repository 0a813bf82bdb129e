/*
 * Forwards the download steps to the two downloaders it owns. Stroke calls go to the stroke
 * download, and recording calls go to the audio download, which writes through the member file
 * queue.
 */
#include "sync/DownloadSteps.h"

namespace quorvel::sync {

DownloadSteps::DownloadSteps(SyncStepServices services)
    : strokes_(services), audio_(services, fileQueue_)
{
}

void DownloadSteps::getUserStrokeDataFromInkServer(const SyncRun& run)
{
    strokes_.getUserStrokeDataFromInkServer(run);
}

void DownloadSteps::updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer)
{
    strokes_.updateUserDataReadPointUsingHandleAndDataPointer(run, dataPointer);
}

void DownloadSteps::getFileDownloadURLFromInkStorage(const SyncRun& run, const std::string& fileName,
                                                     TaskGroup::Membership membership)
{
    audio_.getFileDownloadURLFromInkStorage(run, fileName, std::move(membership));
}

} // namespace quorvel::sync
