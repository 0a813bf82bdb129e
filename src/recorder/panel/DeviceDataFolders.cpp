/*
 * Answers the device panel's questions about the device's data folders through the file helper;
 * the wipe runs on this object's serial queue and reports its result back on the main thread.
 */
#include "recorder/panel/DeviceDataFolders.h"

#include "platform/MainQueue.h"
#include "store/files/FileManagerHelper.h"

namespace quorvel::recorder {

bool DeviceDataFolders::isTavoDirectoryEmpty(const std::filesystem::path& volume) const
{
    return store::FileManagerHelper().isTavoDirectoryEmpty(volume);
}

void DeviceDataFolders::initTavoDirectory(const std::filesystem::path& volume, std::function<void(bool)> done)
{
    // The closure holds the notification center and copies of its arguments, not this object, so
    // the wipe can finish on its own.
    queue_.post([volume, done = std::move(done), &notifications = notifications_] {
        const bool removed = store::FileManagerHelper().initTavoDirectory(volume, notifications);
        platform::postToMain([done, removed] { done(removed); });
    });
}

} // namespace quorvel::recorder
