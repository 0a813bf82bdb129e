/*
 * Answers each volume question by calling the stored mount source afresh and passing its list to
 * the store's volume functions.
 */
#include "recorder/ZorStorageManager.h"

namespace quorvel::recorder {

ZorStorageManager::ZorStorageManager(MountSource mounts) : mounts_(std::move(mounts)) {}

std::optional<std::vector<store::ZorStorageInfoData>> ZorStorageManager::tavoStorageInfoList() const
{
    return store::tavoStorageInfoListFrom(mounts_());
}

bool ZorStorageManager::isTavoVolumeMounted() const
{
    return store::isTavoVolumeMountedFrom(mounts_());
}

} // namespace quorvel::recorder
