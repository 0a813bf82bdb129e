#pragma once

#include <string_view>

namespace quorvel::sync {

// A name the program gives a converted recording: the start in milliseconds (digits, possibly none),
// "_", twelve digits and ".m4a", nothing else. Only such names from the file storage are fetched into
// the recording folder, so no other name can become a path there.
bool isRecordingFileName(std::string_view name);

} // namespace quorvel::sync
