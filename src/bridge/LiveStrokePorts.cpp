#include "bridge/LiveStrokePorts.h"

namespace quorvel::bridge {

// The database lookup and write, as the handler uses them.
std::optional<std::string> DatabaseLiveStrokeStore::linkAt(std::string_view account, std::string_view noteInfo,
                                                           double x, double y)
{
    return store::getPlayInfoFromExtensionDB(account, noteInfo, x, y);
}

void DatabaseLiveStrokeStore::addStroke(store::StrokeEntry entry)
{
    store::addStrokeToDBAsync(std::move(entry));
}

} // namespace quorvel::bridge
