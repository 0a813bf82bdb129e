/*
 * Builds audio-step tests on the upload fixture by pointing the defaults at a temporary recording
 * folder and the configuration at a loopback fake file storage. Changing the configuration
 * rebuilds SyncHttp and then, through makeSteps, a new SyncRun and AudioFileSteps, because the
 * steps are built over those objects. Step ends are posted to the main thread and counted by kind.
 * Each run helper starts a step and spins the event loop until that kind's count rises. Teardown
 * destroys the steps first, then drains the audio queue, then runs the base teardown.
 */
#pragma once

#include "sync/UploadFixture.h"

#include "fakes/FakeFileStorage.h"
#include "fakes/LoopbackConfiguration.h"
#include "platform/MainQueue.h"
#include "sync/AudioFileSteps.h"
#include "sync/AudioMetadata.h"
#include "sync/AudioUpload.h"
#include "sync/RecordingFolder.h"
#include "sync/ScriptedDuration.h"

#include <QCryptographicHash>

#include <filesystem>
#include <map>

namespace quorvel::sync::test {

// A signed-in account, its recording folder in a temp directory, the file storage faked on loopback
// behind the configuration, and one run's audio steps whose step ends and reports the test reads; the
// audio download only notes the names it is handed.
class AudioTest : public UploadTest {
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        useRecordingFolder(*defaults_, folder_.path());
        useFileStorageAt(server_.address().toStdString());
    }

    void TearDown() override
    {
        // The steps go first and the audio queue is drained next, so no queued audio work is left
        // running when the base teardown releases what it uses.
        steps_.reset();
        audioQueue_.waitUntilIdle();
        UploadTest::TearDown();
    }

    void useFileStorageAt(const std::string& address)
    {
        // The address is spliced into the JSON text unescaped, so it must hold no quote or
        // backslash.
        configuration_ = fakes::loopbackConfiguration(R"({"fileStorageAddress": ")" + address + "\"}");
        // The steps are built over *http_ and *configuration_, so they are remade right after
        // these change.
        http_ = std::make_unique<SyncHttp>(
            SyncHttp::Services{network_, *configuration_, loginData(), clock_, clock_, SyncHttp::kTimeout});
        makeSteps();
    }

    // A new run (fresh 401 counts, an empty dictionary) and its audio steps.
    void makeSteps()
    {
        // The old steps were built over *run_, so they are destroyed before run_ is replaced.
        steps_.reset();
        // Run ids start at 1. The end callback only posts, so ends_ is changed on the main thread
        // alone.
        run_.emplace(++runId_, context_, [this](std::uint64_t, StepEnd end) {
            platform::postToMain([this, kind = end.kind] { ++ends_[kind]; });
        });
        steps_ = std::make_unique<AudioFileSteps>(
            AudioFileSteps::Services{*http_, *configuration_, audioQueue_, &duration_, *defaults_,
                                     [this](const std::string& name, TaskGroup::Membership membership) {
                                         downloads_.push_back(name);
                                         // Leaving at once lets the task group empty without any
                                         // real download.
                                         membership.leave();
                                     }},
            *run_);
    }

    AudioFileInfoDict& dict() { return run_->audioFileInfoDict(); }
    // operator[] inserts a zero count for a kind not yet seen, so even a read leaves ends_
    // non-empty.
    int ends(StepEnd::Kind kind) { return ends_[kind]; }

    std::filesystem::path recording(const std::string& name, std::string_view bytes = "m4a bytes")
    {
        const std::filesystem::path path = folder_.path() / name;
        // The default bytes are non-empty, so the file counts as a real recording.
        store::test::writeFile(path, bytes);
        return path;
    }

    static QByteArray sha256(std::string_view bytes)
    {
        // Digest of the expected bytes, compared with the digest the fake storage keeps for each
        // upload.
        return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    }

    bool runStep(const std::function<void()>& start, StepEnd::Kind end)
    {
        // Counting from a snapshot means an earlier end of the same kind cannot satisfy the wait.
        // The result is whatever processEventsUntil reports.
        const int before = ends(end);
        start();
        return quorvel::test::processEventsUntil([&] { return ends(end) > before; });
    }
    bool runDownloadStep()
    {
        return runStep([this] { steps_->getFileInformationListFromInkStorage(FileListUse::download); },
                       StepEnd::Kind::fileDownloadsEnded);
    }
    bool runUploadStep()
    {
        return runStep([this] { steps_->getFileInformationListFromInkStorage(FileListUse::upload); },
                       StepEnd::Kind::fileUploadsEnded);
    }
    bool runMetadataStep()
    {
        return runStep([this] { steps_->parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(dict()); },
                       StepEnd::Kind::metadataUpdatesEnded);
    }

    // The list request lines so far ("GET /storage/v1/file?…").
    QList<QByteArray> listTargets() const
    {
        QList<QByteArray> targets;
        for (const auto& request : server_.received("GET", fakes::FakeFileStorage::listPath()))
            targets.append(request.target);
        return targets;
    }

    std::vector<std::string> keys()
    {
        std::vector<std::string> names;
        for (const auto& [name, pages] : dict())
            names.push_back(name);
        return names;
    }

    store::test::TempDir folder_;
    // Bound to the base fixture's server_, which the fake storage answers on.
    fakes::FakeFileStorage storage_{server_};
    ScriptedDuration duration_;
    platform::SerialQueue audioQueue_{"synchronize_audio_queue"};
    std::vector<std::string> downloads_;
    std::uint64_t runId_ = 0;
    // Optional so that makeSteps can replace the run in place.
    std::optional<SyncRun> run_;
    std::unique_ptr<AudioFileSteps> steps_;
    std::map<StepEnd::Kind, int> ends_;
};

} // namespace quorvel::sync::test

namespace quorvel::sync {
// Gives gtest readable failure output: the error type's text, the code and the quoted reason.
inline void PrintTo(const SyncErrorType& error, std::ostream* out)
{
    *out << text(error.errorType) << " " << error.errorCode << " \"" << error.errorReason << "\"";
}
} // namespace quorvel::sync
