#pragma once

#include "platform/SerialQueue.h"

#include <filesystem>
#include <functional>

namespace quorvel::platform {
class NotificationCenter;
}

namespace quorvel::recorder {

// The device's data folders "REC" and "PEN_DATA" as the device panel needs them: whether they hold
// a file, and their removal off the main thread. One for the program, so a wipe ends even when its
// panel is gone.
class DeviceDataFolders {
public:
    // The wipes post to `notifications`, which outlives this object.
    explicit DeviceDataFolders(platform::NotificationCenter& notifications) : notifications_(notifications) {}

    bool isTavoDirectoryEmpty(const std::filesystem::path& volume) const;

    // Removes both folders on the worker, leaving a link in their place as it is, and posts
    // "TavoDataInitialized" there; then `done(removed)` on the main thread, removed when both are gone.
    void initTavoDirectory(const std::filesystem::path& volume, std::function<void(bool removed)> done);

    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    platform::NotificationCenter& notifications_;
    platform::SerialQueue queue_{"tavo_wipe_queue"};
};

} // namespace quorvel::recorder
