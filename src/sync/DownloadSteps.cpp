#include "sync/DownloadSteps.h"

// Stand-ins until the stroke and audio downloads are built: the ink store has nothing for the handle
// and no recording is fetched.
namespace quorvel::sync {

DownloadSteps::DownloadSteps(SyncStepServices services) : services_(services) {}

void DownloadSteps::getUserStrokeDataFromInkServer(const SyncRun& run)
{
    run.strokePageHandled(false, std::nullopt);
}

void DownloadSteps::updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string&)
{
    run.dataPointerMoved();
}

void DownloadSteps::getFileDownloadURLFromInkStorage(const SyncRun&, const std::string&,
                                                     TaskGroup::Membership membership)
{
    membership.leave();
}

} // namespace quorvel::sync
