// The un-framer on a live stream and the frame encoder: bytes per second and heap allocations per
// packet. Goals: the un-framer at 200 MB/s or more, and no allocation per packet in steady state.
#include "AllocationCounter.h"

#include "pen/wire/PenFrame.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace quorvel::pen;

namespace {

// A new-style dot packet as a pen sends it: command, length 16, a 16-byte payload.
Bytes dotPacket(std::mt19937& random)
{
    Bytes packet{0x6C, 0x10, 0x00};
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 16; ++i)
        packet.push_back(static_cast<std::uint8_t>(byte(random)));
    return packet;
}

// About a megabyte of framed dot packets, cut into 20-byte notifications as a Bluetooth link delivers them.
struct LiveStream {
    std::vector<Bytes> notifications;
    std::size_t bytes = 0;
    std::size_t packets = 0;

    LiveStream()
    {
        std::mt19937 random(7);
        Bytes stream;
        for (packets = 0; stream.size() < (1u << 20); ++packets)
            appendPenFrame(dotPacket(random), stream);
        bytes = stream.size();
        for (std::size_t at = 0; at < stream.size(); at += 20)
            notifications.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                       stream.begin() + static_cast<std::ptrdiff_t>(std::min(at + 20, stream.size())));
    }
};

void BM_DeframeLiveStream(benchmark::State& state)
{
    static const LiveStream stream;
    PenDeframer deframer;
    std::size_t handed = 0;
    const auto count = [&](ByteSpan packet) { handed += packet.size(); };
    for (const Bytes& notification : stream.notifications) // warm-up: the buffer reaches its size once
        deframePenPacketBytes(deframer, notification, count);
    const std::size_t allocationsBefore = quorvel::bench::allocationCount();
    for (auto _ : state) {
        for (const Bytes& notification : stream.notifications)
            deframePenPacketBytes(deframer, notification, count);
        benchmark::DoNotOptimize(handed);
    }
    const auto allocations = static_cast<double>(quorvel::bench::allocationCount() - allocationsBefore);
    const auto packets = static_cast<double>(stream.packets) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.bytes) * state.iterations());
    state.counters["allocs/packet"] = allocations / packets;
    state.counters["packets/s"] = benchmark::Counter(packets, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeframeLiveStream);

// A fresh frame per packet, as a request builder hands one to its transport.
void BM_EncodePenFrame(benchmark::State& state)
{
    std::mt19937 random(11);
    const Bytes packet = dotPacket(random);
    const std::size_t allocationsBefore = quorvel::bench::allocationCount();
    for (auto _ : state) {
        Bytes frame = encodePenFrame(packet);
        benchmark::DoNotOptimize(frame.data());
    }
    const auto allocations = static_cast<double>(quorvel::bench::allocationCount() - allocationsBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(packet.size()) * state.iterations());
    state.counters["allocs/packet"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncodePenFrame);

// Framing into a reused buffer: the steady state of a transport that keeps its write buffer.
void BM_AppendPenFrameIntoReusedBuffer(benchmark::State& state)
{
    std::mt19937 random(11);
    const Bytes packet = dotPacket(random);
    Bytes frame;
    appendPenFrame(packet, frame);
    const std::size_t allocationsBefore = quorvel::bench::allocationCount();
    for (auto _ : state) {
        frame.clear();
        appendPenFrame(packet, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    const auto allocations = static_cast<double>(quorvel::bench::allocationCount() - allocationsBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(packet.size()) * state.iterations());
    state.counters["allocs/packet"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AppendPenFrameIntoReusedBuffer);

} // namespace
