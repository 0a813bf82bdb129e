#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::recorder {

// A regular file on the device as it was when listed: the wipe removes only files that are still
// this one (same inode, size and modification time).
struct DeviceFile {
    std::filesystem::path path;
    std::string name;  // the last part of the path
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    bool isRecording() const { return name.find(".wav") != std::string::npos; }  // case counts
    bool operator==(const DeviceFile&) const = default;
};

inline constexpr const char* penDataFolderName = "PEN_DATA";
inline constexpr const char* recordingFolderName = "REC";

// The regular files of the volume's PEN_DATA folder, then of its REC folder: depth first, the names
// of each folder in byte order (the file system keeps none). Hidden names are skipped and not
// entered; links and other non-regular items are neither followed nor listed, and a PEN_DATA or REC
// that is itself a link lists nothing. Unreadable items are traced and left out.
std::vector<DeviceFile> listDeviceFiles(const std::filesystem::path& volume);

// The file at `path` as it is now, without following a link; none for anything but a regular file.
bool describeDeviceFile(const std::filesystem::path& path, DeviceFile& file);

} // namespace quorvel::recorder
