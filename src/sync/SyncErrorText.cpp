/*
 * Supplies the settings pane's failure text by passing the shell's localized-text lookup to the
 * overload that takes one.
 */
#include "sync/SyncErrorText.h"

#include "shell/Localization.h"
#include "sync/core/SyncErrorSink.h"

namespace quorvel::sync {

std::string getInkServerSyncErrorReason(const platform::UserDefaults& defaults)
{
    return getInkServerSyncErrorReason(defaults, shell::localizedText);
}

} // namespace quorvel::sync
