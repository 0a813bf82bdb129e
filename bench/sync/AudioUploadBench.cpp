// One long recording uploaded to the fake file storage on loopback, as the upload step sends it:
// address, then the bytes with PUT. Goals, for a 256 MiB recording (sparse, with data every MiB):
//  - it arrives byte-exact;
//  - the program's peak heap grows by less than 4 MiB while it goes: the bytes stream from the file.
//    Both the allocation counter's peak (operator new) and the peak resident memory are given, since
//    Qt takes its buffers from malloc.
#include "pen/AllocationCounter.h"
#include "pen/ResidentMemory.h"
#include "sync/SyncBenchClient.h"

#include "fakes/FakeFileStorage.h"
#include "fakes/RunEventsUntil.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "sync/AudioUpload.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

constexpr qint64 kRecordingBytes = 256LL * 1024 * 1024;
constexpr const char* kName = "1700000000000_000000000001.m4a";

// A sparse recording: a few bytes at every MiB, holes between, so it costs no disk.
fs::path makeRecording(const fs::path& folder)
{
    const fs::path path = folder / kName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::ftruncate(fd, kRecordingBytes) == 0;
    for (qint64 at = 0; written && at < kRecordingBytes; at += 1024 * 1024) {
        const std::string mark = "block " + std::to_string(at);
        written = ::pwrite(fd, mark.data(), mark.size(), at) == ssize_t(mark.size());
    }
    if (fd >= 0)
        ::close(fd);
    return written ? path : fs::path();
}

QByteArray sha256Of(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// The fake file storage on a thread of its own; it counts and hashes the bytes it is sent.
struct FileStorageThread {
    FileStorageThread()
    {
        service.run([this] { storage = std::make_unique<fakes::FakeFileStorage>(*service.server); });
        service.stop = [this] { storage.reset(); };
    }

    // The storage goes on the service's thread, before the server: declared before the service.
    std::unique_ptr<fakes::FakeFileStorage> storage;
    bench::FakeServiceThread service;
};

struct AudioUploadBench {
    AudioUploadBench()
    {
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-audio-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
        defaults->set("tavoPenDataDestination", url.toString().toStdString());
        expected = sha256Of(makeRecording(folder));
    }
    ~AudioUploadBench()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // One upload of the recording; answers whether it arrived whole and unchanged.
    bool upload()
    {
        storage.service.run([this] { storage.storage->stored.clear(); });
        sync::AudioUpload upload({client.http, client.configuration, audioQueue, dict, *defaults}, context);
        const auto group = sync::TaskGroup::make();
        upload.createInkStorageUploadURL(kName, "audio/m4a", group->enter());
        bool done = false;
        group->notify([&] { done = true; });
        fakes::runEventsUntil([&] { return done; });
        bool exact = false;
        storage.service.run([&] {
            const auto& uploads = storage.storage->uploads();
            exact = !uploads.empty() && uploads.back().size == kRecordingBytes && uploads.back().sha256 == expected;
        });
        return done && exact;
    }

    fs::path folder;
    // The recording folder and the signed-in account.
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    FileStorageThread storage;
    bench::SyncBenchClient client{defaults, "fileStorageAddress", storage.service.address, "maker@example.com",
                                  storage.storage->accessToken.toStdString()};
    platform::SerialQueue audioQueue{"synchronize_audio_queue"};
    sync::StrokeUploadContext context;
    sync::AudioFileInfoDict dict;
    QByteArray expected;
};

void uploadsALongRecordingFromDisk(benchmark::State& state)
{
    static AudioUploadBench bench;
    constexpr double kMiB = 1024.0 * 1024.0;
    double peakHeap = 0;
    double peakResident = 0;
    for (auto _ : state) {
        const std::size_t heldBefore = bench::liveBytes();
        const long residentBefore = bench::residentKiB("VmRSS:");
        bench::resetPeakBytes();
        bench::resetPeakResident();
        if (!bench.upload()) {
            state.SkipWithError("the recording did not arrive byte-exact");
            break;
        }
        peakHeap = std::max(peakHeap, double(bench::peakBytes() - heldBefore) / kMiB);
        peakResident = std::max(peakResident, double(bench::residentKiB("VmHWM:") - residentBefore) / 1024.0);
    }
    state.counters["recording_MiB"] = double(kRecordingBytes) / kMiB;
    state.counters["peak_heap_growth_MiB"] = peakHeap;
    state.counters["peak_resident_growth_MiB"] = peakResident;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kRecordingBytes);
}
BENCHMARK(uploadsALongRecordingFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
