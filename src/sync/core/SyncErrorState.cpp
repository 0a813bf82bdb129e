/*
 * Tells whether the stored synchronisation state is exactly the text "error"; any other stored
 * text, or no value, gives false.
 */
#include "platform/SyncKeys.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "sync/core/SyncErrorSink.h"

namespace quorvel::sync {

bool isSyncErrorOccued(const platform::UserDefaults& defaults)
{
    const auto state = defaults.stringForKey(platform::syncKeys::defaultsKey::inkServerSynchronizeState);
    if (state != text(InkServerSynchronizeState::error))
        return false;
    platform::trace("isSyncErrorOccued() error occured! stop doSync");
    return true;
}

} // namespace quorvel::sync
