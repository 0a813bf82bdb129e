#pragma once

#include "pen/parser/PenTransport.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel::shell {

// What the password sheet is told about the pen it asks for.
struct PenConnectionSetup {
    std::shared_ptr<pen::PenTransport> controller;
    pen::PenConnectingType penConnectedType = pen::PenConnectingType::BT;
    std::string connectingTryMac;
};

// The setup for a pen of this connecting type behind this controller: a dongle's connected pen or a
// Bluetooth pen's own MAC; nothing when the controller is absent or of the other kind.
std::optional<PenConnectionSetup> passwordSheetSetup(const std::shared_ptr<pen::PenTransport>& controller,
                                                     pen::PenConnectingType type);

} // namespace quorvel::shell
