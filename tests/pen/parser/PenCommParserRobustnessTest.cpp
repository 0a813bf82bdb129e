// Malformed and random packets through the dispatcher: no crash, and a packet too short for its own
// length field reaches nobody.
#include "fakes/FakePen.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;

namespace {

class PenCommParserRobustness : public ::testing::Test {
protected:
    // A parser that has seen a page address and a pen-down, so dots are placed and strokes open.
    std::shared_ptr<PenCommParser> writingParser()
    {
        auto parser = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
        parser->parsePenDataPacket(packets::pageAddress(3, 27, 610, 1));
        parser->parsePenDataPacket(packets::penDown(0));
        parser->setPenDelegate(delegate);
        return parser;
    }

    platform::ManualMainQueue mainQueue;
    platform::SerialQueue queue{"data_paser_test"};
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(queue, {});
    std::shared_ptr<fakes::RecordingPenDelegate> delegate = std::make_shared<fakes::RecordingPenDelegate>();
};

} // namespace

TEST_F(PenCommParserRobustness, EveryCommandWithEveryShortPayload)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int command = 0; command < 256; ++command) {
        const auto cmd = cmdFromByte(static_cast<std::uint8_t>(command));
        const std::size_t header = cmd && usesResponseForm(*cmd) ? 4 : 3;
        for (std::size_t length = 0; length <= 25; ++length) {
            Bytes packet(header + length);
            for (auto& b : packet)
                b = static_cast<std::uint8_t>(byte(random));
            packet[0] = static_cast<std::uint8_t>(command);
            packet[1] = 0; // error code of the response form, or the low length byte, set below
            packet[header - 2] = static_cast<std::uint8_t>(length);
            packet[header - 1] = 0;
            writingParser()->parsePenDataPacket(packet);

            // One byte short of what its length field claims: dropped before anything reads it.
            // A power-off takes its reason, and a low battery its level, whatever the length says.
            if (command == rawValue(CMD::EVENT_POWER_OFF) || command == rawValue(CMD::EVENT_BATT_ALARM))
                continue;
            delegate->clear();
            auto parser = writingParser();
            packet[header - 2] = static_cast<std::uint8_t>(length + 1);
            parser->parsePenDataPacket(packet);
            EXPECT_TRUE(delegate->reports().empty()) << "command " << command << " length " << length;
        }
        for (std::size_t size = 0; size < header; ++size)
            writingParser()->parsePenDataPacket(Bytes(size, static_cast<std::uint8_t>(command)));
    }
    mainQueue.pump();
}

// A live event a pen could send, in any order: strokes that open, close, change page, lose their
// pen-up or come in the older up/down form, with dots inside and outside the writable area.
Bytes liveEvent(std::mt19937& random)
{
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    switch (pick(0, 9)) {
    case 0:
        return packets::penDown(pick(0, 1 << 20));
    case 1:
        return packets::penUp();
    case 2:
        return packets::pageAddress(3, 27, static_cast<std::uint32_t>(pick(16383, 16386)),
                                    static_cast<std::uint32_t>(pick(0, 3)));
    case 3:
        return packets::event(CMD::EVENT_NEW_PEN_UP, Bytes(static_cast<std::size_t>(pick(0, 18)), 0));
    case 4: {
        Bytes payload{static_cast<std::uint8_t>(pick(0, 3))};
        payload.resize(14, 0);
        return packets::event(CMD::EVENT_PEN_UPDOWN, payload);
    }
    default:
        return packets::dot(static_cast<std::uint8_t>(pick(0, 20)), 100, static_cast<std::uint16_t>(pick(0, 15100)),
                            static_cast<std::uint16_t>(pick(0, 8500)));
    }
}

// What the delegate may be handed, whatever the pen sends: only records their readers found
// valid, and dots that form whole strokes (a Down opens one, Moves follow, an Up closes it).
class ReportChecker {
public:
    void check(const std::vector<fakes::RecordingPenDelegate::Report>& reports)
    {
        using Kind = fakes::RecordingPenDelegate::Report::Kind;
        for (const auto& report : reports) {
            if (report.kind == Kind::Message) {
                ++messages;
                const bool valid = std::visit(
                    [](const auto& payload) {
                        if constexpr (requires { payload.isValid; })
                            return static_cast<bool>(payload.isValid);
                        else
                            return true;
                    },
                    report.message.payload);
                EXPECT_TRUE(valid) << "message kind " << static_cast<int>(report.message.kind);
            } else if (report.kind == Kind::Dot) {
                ++dots;
                const Dot& dot = report.dot;
                EXPECT_TRUE(dot.isValid && dot.pageInfo.isValid) << "dot at " << dot.x << ", " << dot.y;
                EXPECT_EQ(dot.dotType == DotType::Down, !strokeOpen) << "dot " << dots << " out of its stroke";
                strokeOpen = dot.dotType != DotType::Up;
            }
        }
    }

    std::size_t messages = 0;
    std::size_t dots = 0;

private:
    bool strokeOpen = false;
};

TEST_F(PenCommParserRobustness, TwentyFiveThousandRandomPackets)
{
    std::mt19937 random(98765);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 40);
    auto parser = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
    parser->setPenDelegate(delegate);
    ReportChecker checker;
    for (int i = 0; i < 25000; ++i) {
        Bytes packet(static_cast<std::size_t>(size(random)));
        for (auto& b : packet)
            b = static_cast<std::uint8_t>(byte(random));
        if (i % 4 == 1) {
            packet = liveEvent(random);
        } else if (packet.size() >= 4 && i % 4 != 0) {
            // Mostly known commands with a consistent length, so that the readers behind them run.
            packet[0] = rawValue(allCMDs[static_cast<std::size_t>(byte(random)) % allCMDs.size()]);
            const std::size_t header = usesResponseForm(*cmdFromByte(packet[0])) ? 4 : 3;
            const std::size_t length = packet.size() - header;
            packet[header - 2] = static_cast<std::uint8_t>(length);
            packet[header - 1] = 0;
        }
        parser->parsePenDataPacket(packet);
        if (i % 1000 == 0) {
            mainQueue.pump();
            checker.check(delegate->reports());
            delegate->clear();
        }
    }
    mainQueue.pump();
    checker.check(delegate->reports());
    // The random packets reached the readers and the stroke state, not only the drop paths.
    EXPECT_GT(checker.dots, 1000u);
    EXPECT_GT(checker.messages, 1000u);
}
