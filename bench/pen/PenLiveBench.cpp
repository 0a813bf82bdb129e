// The live path: 20-byte notifications -> un-framer -> parser -> dot filter -> a delegate that does
// nothing. Goals: at least 1,000,000 dots per second on one core and no allocation per dot.
#include "AllocationCounter.h"

#include "QuietTransport.h"
#include "pen/parser/PenCommParser.h"
#include "pen/wire/PenFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quorvel::pen;

namespace {

using quorvel::bench::QuietTransport;

// A delegate that only counts penDot calls, so each dot costs the receiver almost nothing.
class CountingDelegate final : public ZorPenDataDelegate {
public:
    std::size_t dots = 0;
    void penDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override { ++dots; }
    void handlePenMessage(const ZorPenMessage&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void penHoverDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
};

// Builds an unframed packet: the command byte, the payload length as 16-bit little-endian, then
// the payload. The length field limits a payload to 65535 bytes.
Bytes packet(CMD cmd, const Bytes& payload)
{
    Bytes out{rawValue(cmd)};
    appendLE(out, static_cast<std::uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Strokes of 100 dots on one page: pen-down, dots a few units apart, pen-up.
std::vector<Bytes> liveNotifications(std::size_t& dotCount)
{
    Bytes stream;
    Bytes page;
    // The page packet is written only once, at the start of the stream, so each pass repeats it
    // before its strokes. The first field puts 3 in the top byte and 27 in the low bits.
    appendLE(page, std::uint32_t{(3u << 24) | 27u});
    appendLE(page, std::uint32_t{610});
    appendLE(page, std::uint32_t{1});
    appendPenFrame(packet(CMD::EVENT_NEW_PEN_NEWID, page), stream);
    dotCount = 0;
    // 200 strokes of 100 dots plus one Up each give 20,200 counted dots per pass.
    for (int stroke = 0; stroke < 200; ++stroke) {
        Bytes down{0x01};
        // Each stroke's down time is 1000 ms after the previous one.
        appendLE(down, std::int64_t{1718000000000} + stroke * 1000);
        down.push_back(0);
        appendLE(down, std::uint32_t{0xFF000000});
        appendPenFrame(packet(CMD::EVENT_NEW_PEN_DOWN, down), stream);
        for (int i = 0; i < 100; ++i) {
            // Each dot payload has 13 bytes: one byte, three 16-bit little-endian values that step
            // with i, then six fixed bytes.
            Bytes dot{5};
            appendLE(dot, static_cast<std::uint16_t>(300 + i));
            appendLE(dot, static_cast<std::uint16_t>(1000 + i * 3));
            appendLE(dot, static_cast<std::uint16_t>(2000 + i * 2));
            for (std::uint8_t byte : {25, 50, 90, 90, 0, 0})
                dot.push_back(byte);
            appendPenFrame(packet(CMD::EVENT_NEW_PEN_DOT, dot), stream);
            ++dotCount;
        }
        // The Up packet's payload is 19 zero bytes.
        appendPenFrame(packet(CMD::EVENT_NEW_PEN_UP, Bytes(19, 0)), stream);
        ++dotCount; // the Up dot
    }
    std::vector<Bytes> notifications;
    // The stream is cut every 20 bytes and the last piece may be shorter, so frames often run
    // across two notifications and the un-framer must join them.
    for (std::size_t at = 0; at < stream.size(); at += 20)
        notifications.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                   stream.begin() + static_cast<std::ptrdiff_t>(std::min(at + 20, stream.size())));
    return notifications;
}

void BM_LiveDotPath(benchmark::State& state)
{
    std::size_t dotsPerPass = 0;
    const std::vector<Bytes> notifications = liveNotifications(dotsPerPass);
    const auto transport = std::make_shared<QuietTransport>();
    const auto delegate = std::make_shared<CountingDelegate>();
    const auto parser = PenCommParser::create(PenConnectingType::BT, transport, "1.0.0");
    parser->setPenDelegate(delegate);
    // One untimed pass lets the parser's buffers reach their working size, so the timed passes
    // measure the steady state.
    for (const Bytes& notification : notifications) // warm-up
        parser->deframePenPacketBytes(notification);
    // Dots are counted at the delegate, not taken from dotsPerPass, so any dot the filter drops
    // lowers dots/s.
    const std::size_t dotsBefore = delegate->dots;
    const std::size_t allocationsBefore = quorvel::bench::allocationCount();
    for (auto _ : state)
        for (const Bytes& notification : notifications)
            parser->deframePenPacketBytes(notification);
    // Any allocation made anywhere in the process during the timed loop is counted, not only those
    // made by the parser.
    const auto allocations = static_cast<double>(quorvel::bench::allocationCount() - allocationsBefore);
    const auto dots = static_cast<double>(delegate->dots - dotsBefore);
    state.counters["dots/s"] = benchmark::Counter(dots, benchmark::Counter::kIsRate);
    state.counters["allocs/dot"] = allocations / dots;
}
BENCHMARK(BM_LiveDotPath);

} // namespace
