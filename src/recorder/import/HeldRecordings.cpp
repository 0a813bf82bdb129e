#include "recorder/import/HeldRecordings.h"

#include "recorder/device/RecordingNames.h"
#include "store/files/FileManagerHelper.h"
#include "sync/core/RecordingFileName.h"

namespace quorvel::recorder {

HeldRecordings heldRecordingsByStart(const std::filesystem::path& folder)
{
    HeldRecordings held;
    // The same files the synchronisation uploads: a leftover temporary is hidden and never one.
    for (const std::string& name : store::FileManagerHelper().audioContentsOfDirectory(folder)) {
        if (!sync::isRecordingFileName(name))
            continue;
        auto [kept, added] = held.try_emplace(startTextOfName(name), name);
        if (!added && name < kept->second)
            kept->second = name;
    }
    return held;
}

} // namespace quorvel::recorder
