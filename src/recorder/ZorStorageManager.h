#pragma once

#include "store/files/TavoVolumes.h"

#include <functional>
#include <optional>
#include <vector>

namespace quorvel::recorder {

// Finds the recording device's volumes among the mounts. Keeps nothing: every question asks the
// mount source afresh.
class ZorStorageManager final : public store::TavoStorageSource {
public:
    using MountSource = std::function<std::vector<store::MountedVolume>()>;

    explicit ZorStorageManager(MountSource mounts);

    std::optional<std::vector<store::ZorStorageInfoData>> tavoStorageInfoList() const override;
    bool isTavoVolumeMounted() const override;

private:
    MountSource mounts_;
};

} // namespace quorvel::recorder
