#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "sync/core/SyncErrorSink.h"

namespace quorvel::sync {

bool isSyncErrorOccued()
{
    const auto state = platform::UserDefaults::standard()->stringForKey(shell::defaultsKey::inkServerSynchronizeState);
    if (state != text(InkServerSynchronizeState::error))
        return false;
    platform::trace("isSyncErrorOccued() error occured! stop doSync");
    return true;
}

} // namespace quorvel::sync
