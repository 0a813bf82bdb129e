#pragma once

#include "sync/core/SendingList.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/StrokeUploadQueue.h"

#include <optional>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::sync {

// The request body of one group, made from the store now: the compact JSON array of its upload items
// ({"mimeType", "data", "tag", "createDate"}). Each element's strokes that are still unsynchronised
// for the run's account are read and converted one at a time, and its page JSON goes as Base64
// straight into one buffer of the body's exact size. An element whose page cannot be written is left
// out and reported (dataError "Fail_Stroke_Upload"), so its strokes stay unsynchronised; so is one
// whose strokes are all gone. None when nothing is left to send, or after a cancel. Each page's
// "about" comes from the defaults (see makeDefaultAbout).
std::optional<UploadGroupBody> makeStrokeUploadBody(const UploadGroup& group, const StrokeUploadContext& context,
                                                    const platform::UserDefaults& defaults);

} // namespace quorvel::sync
