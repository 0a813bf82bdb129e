#pragma once

#include "pen/parser/PenTransport.h"

namespace quorvel::bench {

// A Bluetooth pen link that sends nothing, so a benchmark measures only the parsing side.
class QuietTransport final : public pen::PenTransport {
public:
    pen::PenConnectingType connectingType() const override { return pen::PenConnectingType::BT; }
    std::string macAddress() const override { return "a1b2c3d4e5f6"; }
    void sendPenPacket(std::span<const std::uint8_t>) override {}
    void disconnect() override {}
};

} // namespace quorvel::bench
