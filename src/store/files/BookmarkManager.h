#pragma once

#include "store/files/TavoVolumes.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorvel::store {

// Keeps the user's consent for the recording device's volume in "Bookmarks.dict": the chosen
// folder's URL text and the identity of the file system mounted there. A consent counts only
// while the same file system is mounted at that place, so a replaced volume asks again.
class BookmarkManager {
public:
    using IdentityOf = std::function<std::optional<std::string>(const std::filesystem::path&)>;
    using FileLocation = std::function<std::optional<std::filesystem::path>()>;

    enum class Restore { Granted, Unresolvable, Stale, AccessRefused };

    BookmarkManager(const TavoStorageSource& volumes, IdentityOf identityOf, FileLocation bookmarkFile);
    // The program's own: file systems told apart by volumeIdentity, "Bookmarks.dict" in its data folder.
    explicit BookmarkManager(const TavoStorageSource& volumes);

    // Whether a folder chosen in the permission panel may be granted: the root of the first mounted
    // device volume only.
    bool shouldEnableURL(const QUrl& candidate) const;

    void saveBookmarkData(const QUrl& folder) const;
    void loadBookmarks() const;
    // True when the stored consent is for exactly this URL text and its volume is still the same.
    bool isBookmarkExist(const QString& path) const;
    std::optional<std::filesystem::path> bookmarkURL() const;
    Restore restoreBookmark(const QString& url, const QJsonValue& bookmark) const;

private:
    enum class Read { Missing, Failed, Done };
    Read readBookmarks(QJsonObject& bookmarks, QString& error) const;

    const TavoStorageSource& volumes_;
    IdentityOf identityOf_;
    FileLocation bookmarkFile_;
};

} // namespace quorvel::store
