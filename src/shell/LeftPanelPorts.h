#pragma once

#include "pen/hub/ZorPenHelper.h"

#include <cstdint>

// What the quick-access panel hands on to the browser bridge: the start of its server, and the
// live dots of every pen. The bridge implements both; the program wires them in main().
namespace quorvel::shell {

class BridgeServer {
public:
    virtual ~BridgeServer() = default;
    // Returns at once; starting while the server listens changes nothing.
    virtual void startWebSocketServer(std::uint16_t port) = 0;
};

// The live-stroke handler: each dot that passed a pen's filter, with how the pen is reached and the
// pen's controller, in the order the pen sent them, on the GUI thread.
class LiveStrokeInput {
public:
    virtual ~LiveStrokeInput() = default;
    virtual void handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType connectingType,
                                   const pen::ZorPenHelper::Controller& controller) = 0;
};

} // namespace quorvel::shell
