#pragma once

#include <QString>

namespace quorvel::bridge {

// Who may open the bridge. Browsers send an Origin with every WebSocket handshake, so a web page
// always names its site; an extension names its own scheme, and a local program sends none.
bool isAllowedOrigin(const QString& origin);

// The bridge has one route, the root.
bool isBridgePath(const QString& path);

} // namespace quorvel::bridge
