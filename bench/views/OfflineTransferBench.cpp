// A pen's stored note moved into the database: 10,000 strokes of 100 dots in 250 full chunks, from the
// chunk packets through the parser, the hub and the transfer into SQLite, plain and compressed.
//
// The pen is the ceiling: at most 250,000 bytes of stroke data a second (Bluetooth LE's 2 Mbit/s with
// no overhead, or a 2x zlib gain at 1 Mbit/s), so the note's 16.27 MB take at least 65 s to arrive.
// Goals: at least 10x faster than that ("paceRatio" >= 10), a heap peak for the whole note at most
// twice that for its first chunk alone ("peakRatio" <= 2), and all 1,000,000 dots stored.
#include "pen/AllocationCounter.h"
#include "pen/QuietTransport.h"
#include "store/BenchDatabase.h"

#include "fakes/FakePenBehaviours.h"
#include "pen/hub/ZorPenHelper.h"
#include "pen/parser/PenCommParser.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/DefaultDatabase.h"
#include "store/records/Objects.h"
#include "views/offline/OfflineChunkStore.h"
#include "views/offline/OfflineTransferSession.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace quorvel;

namespace {

constexpr std::size_t kStrokes = 10'000;
constexpr std::size_t kDotsPerStroke = 100;
constexpr std::size_t kStrokesPerChunk = 40;  // 40 x 1,627 bytes: the most that fits 65,535
constexpr double kPenBytesPerSecond = 250'000;
const std::string kPen = "a1b2c3d4e5f6";

fakes::StoredNote wholeNote()
{
    fakes::StoredNote note{3, 27, 610, {}};
    note.strokes.reserve(kStrokes);
    for (std::size_t s = 0; s < kStrokes; ++s) {
        fakes::StoredStroke stroke;
        stroke.pageId = static_cast<std::uint32_t>(1 + s / 500);
        stroke.downTime = 1718000000000 + static_cast<std::int64_t>(s) * 2000;
        stroke.upTime = stroke.downTime + 1500;
        for (std::size_t d = 0; d < kDotsPerStroke; ++d)
            stroke.dots.push_back({static_cast<std::uint8_t>(d % 9 + 1), static_cast<std::uint16_t>(300 + d % 50),
                                   static_cast<std::uint16_t>(1000 + d * 3), static_cast<std::uint8_t>(d % 100),
                                   static_cast<std::uint16_t>(2000 + s % 700), static_cast<std::uint8_t>(d * 7 % 100),
                                   false});
        note.strokes.push_back(std::move(stroke));
    }
    return note;
}

std::vector<pen::Bytes> chunkPackets(bool zip)
{
    const fakes::StoredNote note = wholeNote();
    std::vector<pen::Bytes> chunks;
    for (std::size_t first = 0; first < kStrokes; first += kStrokesPerChunk) {
        const std::vector<fakes::StoredStroke> part(note.strokes.begin() + static_cast<std::ptrdiff_t>(first),
                                                    note.strokes.begin() + static_cast<std::ptrdiff_t>(first + kStrokesPerChunk));
        const std::uint8_t position = first + kStrokesPerChunk >= kStrokes ? 2 : first == 0 ? 0 : 1;
        chunks.push_back(fakes::storedNoteChunk(note, part, static_cast<std::uint16_t>(chunks.size()), position, zip));
    }
    return chunks;
}

class NoDisplay final : public views::OfflineTransferDisplay {
public:
    void showUpdate(const views::OfflineTransferUpdate&) override {}
};

// One connected, authorised pen whose note (3, 27, 610) is in flight, as after the user pressed Transfer.
struct Transfer {
    Transfer()
    {
        hub->registerPen(kPen, pen::PenLink{transport, parser, ""});
        hub->handlePenMessage(pen::ZorPenMessage::of(pen::ZorPenMessage::Kind::PEN_AUTHORIZED),
                              pen::PenConnectingType::BT, transport);
        session->setConnectedPenMacList({kPen});
        session->start();
        session->noteListReceived(kPen, {{3, 27, 610}});
        session->setTicked(0, true);
        session->transfer();
        mainQueue.pump();
    }
    // Each chunk as the parsing queue reads it, the main thread taking its small result in between.
    void feed(const std::vector<pen::Bytes>& chunks, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k) {
            parser->parsePenDataPacket(chunks[k]);
            mainQueue.pump();
        }
    }

    platform::ManualMainQueue mainQueue;
    std::shared_ptr<bench::QuietTransport> transport = std::make_shared<bench::QuietTransport>();
    std::shared_ptr<pen::PenCommParser> parser = pen::PenCommParser::create(pen::PenConnectingType::BT, transport, "1.0.0");
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    NoDisplay display;
    std::shared_ptr<views::OfflineTransferSession> session =
        views::OfflineTransferSession::create(hub, views::storeOfflineChunk, display);
};

std::size_t storedDots()
{
    std::size_t dots = 0;
    store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).forEach([&](store::ExtensionStrokeData&& stroke) {
        dots += stroke.dotInfo.size();
    });
    return dots;
}

// Heap held at the peak of moving `count` chunks into a fresh database, beyond what was held before.
std::size_t peakOf(const std::vector<pen::Bytes>& chunks, std::size_t count, const char* name)
{
    bench::BenchDatabase database(name);
    Transfer transfer;
    const std::size_t before = bench::liveBytes();
    bench::resetPeakBytes();
    transfer.feed(chunks, count);
    return bench::peakBytes() - before;
}

void BM_OfflineNoteIntoTheDatabase(benchmark::State& state)
{
    const bool zip = state.range(0) == 1;
    const std::vector<pen::Bytes> chunks = chunkPackets(zip);
    std::size_t dots = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchDatabase database(zip ? "offline-zip" : "offline-plain");
            Transfer transfer;
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            transfer.feed(chunks, chunks.size());
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            dots = storedDots();
        }
        store::setDefaultConfiguration({});
        state.ResumeTiming();
    }
    const double strokeBytes = static_cast<double>(kStrokes * (27 + 16 * kDotsPerStroke));
    state.counters["chunks"] = static_cast<double>(chunks.size());
    state.counters["dotsStored"] = static_cast<double>(dots);
    state.counters["paceRatio"] = strokeBytes / kPenBytesPerSecond / seconds;
    const std::size_t first = peakOf(chunks, 1, "offline-first");
    const std::size_t whole = peakOf(chunks, chunks.size(), "offline-whole");
    store::setDefaultConfiguration({});
    state.counters["peakRatio"] = static_cast<double>(whole) / static_cast<double>(first);
    state.counters["firstChunkPeakKiB"] = static_cast<double>(first) / 1024.0;
    if (dots != kStrokes * kDotsPerStroke)
        state.SkipWithError("not every dot was stored");
}
BENCHMARK(BM_OfflineNoteIntoTheDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
