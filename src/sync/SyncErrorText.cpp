#include "sync/SyncErrorText.h"

#include "shell/Localization.h"
#include "sync/core/SyncErrorSink.h"

namespace quorvel::sync {

std::string getInkServerSyncErrorReason()
{
    return getInkServerSyncErrorReason(shell::localizedText);
}

} // namespace quorvel::sync
