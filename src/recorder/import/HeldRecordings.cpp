#include "recorder/import/HeldRecordings.h"

#include "recorder/device/RecordingNames.h"
#include "store/files/FileManagerHelper.h"
#include "sync/core/RecordingFileName.h"

#include <algorithm>

namespace quorvel::recorder {

HeldRecordings heldRecordingsByStart(const std::filesystem::path& folder)
{
    HeldRecordings held;
    // The same files the synchronisation uploads: a leftover temporary is hidden and never one.
    for (const std::string& name : store::FileManagerHelper().audioContentsOfDirectory(folder))
        if (sync::isRecordingFileName(name))
            held[startTextOfName(name)].push_back(name);
    for (auto& [start, names] : held)
        std::sort(names.begin(), names.end());
    return held;
}

} // namespace quorvel::recorder
