#pragma once

#include "views/quickaccess/QuickAccessFocus.h"

namespace quorvel::store {
class BookmarkManager;
}

namespace quorvel::views {

// Whether the device's version file "System/ver.txt" under the volume's root URL text holds any
// text. Reads at most its first 4 KiB and nothing that is not a plain file, so a device cannot
// hold the panel up.
bool isTavoVersionFileReadable(const QString& path);

// The answers of the store: the mounted device volumes and the consent kept for them.
class StoreTavoAccess final : public TavoAccessProbe {
public:
    StoreTavoAccess(const store::TavoStorageSource& storage, const store::BookmarkManager& bookmarks)
        : storage_(storage), bookmarks_(bookmarks) {}

    bool isTavoVolumeMounted() const override;
    std::optional<store::ZorStorageInfoData> firstTavoStorage() const override;
    bool isBookmarkExist(const QString& path) const override;
    bool isTavoVersionFileReadable(const QString& path) const override;

private:
    const store::TavoStorageSource& storage_;
    const store::BookmarkManager& bookmarks_;
};

} // namespace quorvel::views
