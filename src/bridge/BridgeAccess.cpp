/*
 * Decides from a handshake's Origin and path whether a bridge connection is let in.
 */
#include "bridge/BridgeAccess.h"

#include <QUrl>

namespace quorvel::bridge {

bool isAllowedOrigin(const QString& origin)
{
    // An empty Origin is let in.
    if (origin.isEmpty())
        return true;
    const QUrl url(origin, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("chrome-extension") || scheme == QLatin1String("moz-extension"));
}

bool isBridgePath(const QString& path)
{
    // Only "" and "/" match; "/other" does not.
    return path.isEmpty() || path == QLatin1String("/");
}

} // namespace quorvel::bridge
