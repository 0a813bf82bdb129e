#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// One converted recording: its m4a name in the account's recording folder and its times,
// whole milliseconds as decimal texts.
struct TavoAudioData {
    std::string fullFileName;
    std::string startTime1970Ms;
    std::string runningTimeMs;
};

// One file of a recording that the device keeps in several files.
struct TavoAudioHeaderData {
    std::string sessionCode;  // decimal, no leading zeros
    int sequenceNumber = 0;   // 0 to 255, the join order
    bool isEndOfSession = false;
    std::string fullFileName;  // the m4a name the import gave this file
    std::filesystem::path audioFileURL;  // the file on the device volume
};

// The items of the device's version file, named as the file names them.
enum class TavoVersionInfoEnum { DevName, HardwareVersion, SoftwareVersion, SubName, Chipinfo, MAC };

std::string_view text(TavoVersionInfoEnum item);

} // namespace quorvel::recorder
