#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {
class NotificationCenter;
}

namespace quorvel::store {

// Posted after a wipe of the recording device's folders; its user info says whether both are gone.
inline constexpr std::string_view TavoDataInitialized = "TavoDataInitialized";
inline constexpr std::string_view TavoDataRemovedKey = "isTavoDataRemoved";

// File and folder chores shared by several parts of the program. Stateless; every failure is
// traced and absorbed, so callers never see an error.
class FileManagerHelper {
public:

    // Removes a folder of the device with everything in it; nothing happens when it is missing. A link
    // in its place stays: what the device holds there is not the device's own folder.
    void removeTavoStorage(const std::filesystem::path& folder) const;
    // Removes a file or a folder; a missing item is traced as an error.
    void removeFile(const std::filesystem::path& item) const;
    // True when no file lies anywhere below the volume's "REC" and "PEN_DATA" folders.
    bool isTavoDirectoryEmpty(const std::filesystem::path& volume) const;
    // Removes "REC" and "PEN_DATA", posts TavoDataInitialized to `notifications`, and answers whether
    // both are gone.
    bool initTavoDirectory(const std::filesystem::path& volume, platform::NotificationCenter& notifications) const;
    // Makes the folder when missing; either way it ends 0700.
    void createDirectoryIfNeeded(const std::filesystem::path& folder) const;
    // Bare names of the folder's own non-empty, visible ".m4a" files (not links, nothing in
    // subfolders), in listing order.
    std::vector<std::string> audioContentsOfDirectory(const std::filesystem::path& folder) const;

    static std::vector<std::filesystem::path> tavoDirectories(const std::filesystem::path& volume);
};

} // namespace quorvel::store
