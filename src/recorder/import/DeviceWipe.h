#pragma once

#include "recorder/import/DeviceListing.h"
#include "store/files/TavoVolumes.h"

#include <filesystem>
#include <vector>

namespace quorvel::recorder {

// What a completed import may take off the device, decided before its lists are reset.
struct WipePlan {
    std::filesystem::path volume;                 // the mount root the import listed
    std::uint64_t device = 0;                     // the file system it listed, as st_dev
    std::vector<DeviceFile> files;                // the pen-data files of stored notes and the recordings, as
                                                  // listed, in the order they go
    std::vector<std::filesystem::path> outputs;   // the m4a files that stand in for the recordings
    bool writeFailed = false;                     // a stroke was not stored
};

// True when `root` is a real folder (no link on the way), the root of a recording-device mount in
// `mounts`, and still on the file system `device` (0: any). Shared by every wipe of the device.
bool isStillDeviceMount(const std::filesystem::path& root, std::uint64_t device,
                        const std::vector<store::MountedVolume>& mounts);

struct WipeOutcome {
    bool refused = false;      // nothing was removed: the checks below failed
    bool foldersGone = false;  // REC and PEN_DATA are gone: nothing else lay in them
};

// Removes the plan's files that are unchanged since they were listed, then the folders left empty,
// and only when nothing was lost on the way: every stroke stored, every m4a on disk, non-empty and
// synced, the device still mounted where it was, REC and PEN_DATA real folders. Files of other
// kinds, files not listed and changed files stay. Blocking: the import queue runs it.
WipeOutcome wipeImportedFiles(const WipePlan& plan, const std::vector<store::MountedVolume>& mounts);

} // namespace quorvel::recorder
