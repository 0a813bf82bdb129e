#pragma once

#include "pen/hub/ZorPenHelper.h"

#include <string_view>

// Dropping every pen connection at once, at logout and when the machine goes to sleep. Both run on
// the caller's thread; only the alert goes to the main queue.
namespace quorvel::shell {

// Cleans up the transport of each of the account's connected pens and clears the connected flag of
// every pen of every account, then shows "all pens disconnected" through the hub's shell. Without a
// connected pen it writes nothing and shows nothing; when no write commits it traces that and
// shows nothing.
void DisconnectAllPen(std::string_view account, pen::ZorPenHelper& hub);

// Asks every dongle of the hub to drop its pen, closes its serial line and empties the hub's table.
void DisconnectAllHID(pen::ZorPenHelper& hub);

} // namespace quorvel::shell
