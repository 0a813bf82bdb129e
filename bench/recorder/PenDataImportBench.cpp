// Reading a device's pen data into an import. Goal: at least 200 MB/s of file bytes from a warm
// cache (over six times what USB 2 delivers), and no allocation per dot.
#include "pen/AllocationCounter.h"

#include "recorder/ImportFakes.h"
#include "recorder/ImportSession.h"
#include "recorder/device/PenDataWriter.h"

#include "platform/MainQueue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;

namespace {
// 100 notes of 20 strokes, each stroke with its dots: a stroke file and a dot file per note.
class DeviceCopy {
public:
    explicit DeviceCopy(std::uint16_t dotsPerStroke)
    {
        char pattern[] = "/tmp/quorvel-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern) ? fs::path(pattern) : fs::path();
        for (std::uint32_t note = 0; note < 100; ++note) {
            const PenDataHeader header{.section = 3, .owner = {27, 0, 0}, .note = note, .mac = {1, 2, 3, 4, 5, 6}};
            std::vector<StrokeRecordFields> strokes;
            for (std::uint32_t k = 0; k < 20; ++k)
                strokes.push_back({.downTime = 1718000000000 + k * 1000, .writingTime = 900, .page = k % 4,
                                   .dotOffset = dotByteOffset(k * dotsPerStroke), .dotCount = dotsPerStroke});
            std::vector<DotRecordFields> dots(20u * dotsPerStroke);
            for (std::size_t d = 0; d < dots.size(); ++d)
                dots[d] = {.timeDelta = 5, .xWhole = static_cast<std::uint16_t>(d % 600), .yWhole = 300, .xHundredths = 25};
            write(std::to_string(note) + ".stk", PenDataWriter(header).strokeFile(strokes));
            write(std::to_string(note) + ".dot", PenDataWriter(header).dotFile(dots));
        }
    }
    ~DeviceCopy() { fs::remove_all(folder_); }

    const std::vector<fs::path>& files() const { return files_; }
    std::int64_t bytes() const { return bytes_; }

private:
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        files_.push_back(folder_ / name);
        std::ofstream(files_.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes_ += static_cast<std::int64_t>(bytes.size());
    }

    fs::path folder_;
    std::vector<fs::path> files_;
    std::int64_t bytes_ = 0;
};

void BM_ReadDevicePenData(benchmark::State& state)
{
    const DeviceCopy device(static_cast<std::uint16_t>(state.range(0)));
    platform::ManualMainQueue main;
    std::atomic<bool> processing{false};
    recorder::test::RecordingDisplay display;
    recorder::test::CountingSteps steps;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto session = ImportSession::create(processing, display, steps);
        const std::size_t before = bench::allocationCount();
        for (const fs::path& file : device.files())
            session->readPenDataFile(file);
        allocations = bench::allocationCount() - before;
        main.pump();
    }
    state.SetBytesProcessed(device.bytes() * state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations);
}
// The larger device first: run after the smaller one, glibc's heap gives its 8 MB back after every
// iteration and faults it in again, which measures the allocator rather than the import.
BENCHMARK(BM_ReadDevicePenData)->Arg(200)->Arg(100)->Unit(benchmark::kMillisecond);
} // namespace
