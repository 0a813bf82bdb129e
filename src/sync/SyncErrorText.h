#pragma once

#include <string>

namespace quorvel::sync {

// The kept synchronisation failure as the settings pane shows it, in the interface language;
// "Undefined Error" when none can be read.
std::string getInkServerSyncErrorReason();

} // namespace quorvel::sync
