#pragma once

#include "shell/desktop/VolumeWatcher.h"
#include "store/files/TavoVolumes.h"

#include <algorithm>
#include <vector>

// The system's mounts as a table the test changes, and a watcher reporting each change of it.
namespace quorvel::fakes {

class FakeMounts final : public store::TavoStorageSource {
public:
    std::vector<store::MountedVolume> mounts;
    std::optional<std::vector<store::ZorStorageInfoData>> tavoStorageInfoList() const override
    {
        return store::tavoStorageInfoListFrom(mounts);
    }
    bool isTavoVolumeMounted() const override { return store::isTavoVolumeMountedFrom(mounts); }
};

// Reports what the test sets, as the system's watcher would.
class FakeVolumeWatcher final : public shell::VolumeWatcher {
public:
    explicit FakeVolumeWatcher(FakeMounts& table) : table_(table) {}
    std::vector<store::MountedVolume> currentMounts() const override { return known(); }
    void mount(const char* path, std::int64_t total = 1000, std::int64_t free = 500)
    {
        table_.mounts.push_back({QString::fromUtf8(path), true, total, free});
        update(table_.mounts);
    }
    void unmount(const char* path)
    {
        std::erase_if(table_.mounts, [&](const store::MountedVolume& m) { return m.rootPath == QLatin1String(path); });
        update(table_.mounts);
    }

private:
    FakeMounts& table_;
};

} // namespace quorvel::fakes
