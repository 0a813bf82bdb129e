/*
 * Keeps one AudioFileSteps per run, built on first use and rebuilt when a call brings a different
 * run id. The rebuilt steps use this object's audio queue. Their download callback hands each
 * missing recording to DownloadSteps together with the same run.
 */
#include "sync/AudioSteps.h"

#include "sync/AudioFileSteps.h"
#include "sync/DownloadSteps.h"

namespace quorvel::sync {

AudioSteps::AudioSteps(SyncStepServices services, DownloadSteps& downloads)
    : services_(services), downloads_(downloads)
{
}

AudioSteps::~AudioSteps() = default;

void AudioSteps::getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor)
{
    stepsOf(run).getFileInformationListFromInkStorage(useFor);
}

void AudioSteps::parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                                       const AudioFileInfoDict& audioFilesInfo)
{
    stepsOf(run).parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(audioFilesInfo);
}

AudioFileSteps& AudioSteps::stepsOf(const SyncRun& run)
{
    // Calls of the same run reuse the steps, so the list step and the metadata step of one run
    // share one AudioFileSteps; a new run id destroys the previous one.
    if (!steps_ || stepsRun_ != run.id()) {
        steps_ = std::make_unique<AudioFileSteps>(
            AudioFileSteps::Services{services_.http, services_.configuration, audioQueue_, services_.recordingDuration,
                                     services_.defaults,
                                     [&downloads = downloads_, run](const std::string& fileName,
                                                                    TaskGroup::Membership membership) {
                                         downloads.getFileDownloadURLFromInkStorage(run, fileName,
                                                                                    std::move(membership));
                                     }},
            run);
        stepsRun_ = run.id();
    }
    return *steps_;
}

} // namespace quorvel::sync
