// The two transfers' heavy steps. Goals: one full 64 KiB compressed chunk (inflate, read, acknowledge)
// costs at most 1.5 times zlib's bare inflate of it; one compressed 2048-byte firmware reply under 0.2 ms.
#include "fakes/FakePenBehaviours.h"
#include "pen/wire/CompressUtil.h"
#include "QuietTransport.h"
#include "pen/parser/PenCommParser.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>

using namespace quorvel;
using namespace quorvel::pen;

namespace {

using quorvel::bench::QuietTransport;

// A delegate that ignores live dots and messages, counts the strokes of each offline batch it is
// handed and always returns true.
class KeepingDelegate final : public ZorPenDataDelegate {
public:
    std::size_t strokes = 0;
    void penDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void handlePenMessage(const ZorPenMessage&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void penHoverDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    bool keepOfflineData(const OffLineData& data, PenConnectingType, const std::shared_ptr<PenTransport>&) override
    {
        strokes += data.strokeArray.size();
        return true;
    }
};

// Strokes of 100 dots (1627 bytes each) up to just under 64 KiB of stroke data.
fakes::StoredNote fullChunkNote()
{
    fakes::StoredNote note;
    // Each stroke counts as 27 + 100 * 16 = 1627 bytes. 40 strokes make 65080 bytes, and a 41st
    // would make 66707, which is over 0xFFFF, so the note ends with 40 strokes.
    while ((note.strokes.size() + 1) * (27 + 100 * 16) <= 0xFFFF) {
        fakes::StoredStroke stroke;
        // Strokes start 2000 ms apart and each lasts 1500 ms.
        stroke.downTime = 1718000000000 + static_cast<std::int64_t>(note.strokes.size()) * 2000;
        stroke.upTime = stroke.downTime + 1500;
        for (int d = 0; d < 100; ++d)
            stroke.dots.push_back({5, static_cast<std::uint16_t>(300 + d % 50), static_cast<std::uint16_t>(1000 + d * 3),
                                   static_cast<std::uint8_t>(d % 100), static_cast<std::uint16_t>(2000 + d),
                                   static_cast<std::uint8_t>(d * 7 % 100), false});
        note.strokes.push_back(stroke);
    }
    return note;
}

// One full chunk through the parser (inflate, read, acknowledge) against zlib's bare inflate of the
// same data, taken in turns in one run so that both see the same machine. Goal: ratio at most 1.5.
void BM_OfflineChunkAgainstBareInflate(benchmark::State& state)
{
    const fakes::StoredNote note = fullChunkNote();
    const Bytes chunk = fakes::storedNoteChunk(note, note.strokes, 1, 1, true);
    const auto transport = std::make_shared<QuietTransport>();
    const auto delegate = std::make_shared<KeepingDelegate>();
    const auto parser = PenCommParser::create(PenConnectingType::BT, transport, "1.0.0");
    parser->setPenDelegate(delegate);

    // The same stroke data is compressed separately here so the baseline inflates exactly the
    // bytes the parser's chunk carries. compressBound gives an upper bound on the output, and the
    // buffer is then cut to the real length.
    const Bytes data = fakes::storedStrokeData(note.strokes);
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes packed(length);
    ::compress(packed.data(), &length, data.data(), static_cast<uLong>(data.size()));
    packed.resize(length);
    // Sized to the uncompressed data, so every uncompress call has room for the whole result.
    Bytes out(data.size());

    using Clock = std::chrono::steady_clock;
    // Both durations are summed over every iteration, so the ratio compares total times, not
    // single samples.
    Clock::duration whole{}, bare{};
    for (auto _ : state) {
        const auto started = Clock::now();
        // The same chunk is parsed on every iteration, with the parser and delegate kept from one
        // iteration to the next.
        parser->parsePenDataPacket(chunk);
        const auto parsed = Clock::now();
        uLongf outLength = out.size();
        ::uncompress(out.data(), &outLength, packed.data(), static_cast<uLong>(packed.size()));
        benchmark::DoNotOptimize(out.data());
        const auto inflated = Clock::now();
        whole += parsed - started;
        bare += inflated - parsed;
        // Only the parser's part becomes the reported iteration time. The bare inflate is timed in
        // the same iteration but only feeds the counters.
        state.SetIterationTime(std::chrono::duration<double>(parsed - started).count());
    }
    // Throughput is computed from the uncompressed stroke bytes, not from the chunk's size.
    state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
    state.counters["strokes"] = static_cast<double>(note.strokes.size());
    state.counters["bare_inflate_us"] =
        std::chrono::duration<double, std::micro>(bare).count() / static_cast<double>(state.iterations());
    // Example: 300 µs summed for the parser against 250 µs for the bare inflate gives 1.2, within
    // the goal.
    state.counters["ratio"] = std::chrono::duration<double>(whole) / std::chrono::duration<double>(bare);
}
// UseManualTime makes the library report the times set with SetIterationTime instead of its own
// clock.
BENCHMARK(BM_OfflineChunkAgainstBareInflate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FirmwareCompressedReply(benchmark::State& state)
{
    // A 256 KiB image filled from a linear congruential sequence. Each byte keeps only 6 bits, so
    // the data has 64 possible values and is repeatable from run to run.
    Bytes image(256 * 1024);
    std::uint32_t value = 1;
    for (auto& byte : image) {
        value = value * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>((value >> 16) & 0x3F);
    }
    const auto transport = std::make_shared<QuietTransport>();
    const auto parser = PenCommParser::create(PenConnectingType::BT, transport, "1.0.0");
    parser->updateFirmwareFirst(image, "ZorPen", "1.05", true);
    std::uint32_t offset = 0;
    for (auto _ : state) {
        // The offset moves 2048 bytes per iteration and wraps at the image size, so 262144 / 2048
        // = 128 different blocks are asked for in turn.
        parser->updateFirmwareSecond(offset, 1);
        offset = (offset + 2048) % static_cast<std::uint32_t>(image.size());
    }
}
BENCHMARK(BM_FirmwareCompressedReply)->Unit(benchmark::kMicrosecond);

} // namespace
