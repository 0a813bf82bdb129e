// Malformed and random packets through the dispatcher: no crash, and a packet too short for its own
// length field reaches nobody.
#include "fakes/FakePen.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <random>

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
            // A power-off takes its reason whatever the length says.
            if (command == rawValue(CMD::EVENT_POWER_OFF))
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

TEST_F(PenCommParserRobustness, HundredThousandRandomPackets)
{
    std::mt19937 random(98765);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 40);
    auto parser = writingParser();
    for (int i = 0; i < 100000; ++i) {
        Bytes packet(static_cast<std::size_t>(size(random)));
        for (auto& b : packet)
            b = static_cast<std::uint8_t>(byte(random));
        // Mostly known commands with a consistent length, so that the readers behind them run.
        if (packet.size() >= 4 && i % 4 != 0) {
            packet[0] = rawValue(allCMDs[static_cast<std::size_t>(byte(random)) % allCMDs.size()]);
            const std::size_t header = usesResponseForm(*cmdFromByte(packet[0])) ? 4 : 3;
            const std::size_t length = packet.size() - header;
            packet[header - 2] = static_cast<std::uint8_t>(length);
            packet[header - 1] = 0;
        }
        parser->parsePenDataPacket(packet);
        if (i % 1000 == 0)
            mainQueue.pump();
    }
    mainQueue.pump();
    SUCCEED();
}
