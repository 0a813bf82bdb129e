/*
 * Stores a single folder consent as a JSON object in which the folder's URL text maps to an object
 * holding the mounted file system's identity, written in one step through QSaveFile. Reading tells
 * apart a missing file, a failed read and a successful one. Restoring an entry checks that the URL
 * is a local file, that the identity still matches and that the folder can be read and entered.
 * The identity function and file location are injected; the one-argument constructor uses
 * volumeIdentity and "Bookmarks.dict" in the app data folder.
 */
#include "store/files/BookmarkManager.h"

#include "store/files/VolumeIdentity.h"

#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <unistd.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::store {
namespace {
constexpr auto identityKey = "volumeIdentity";

std::string text(const QString& value)
{
    return value.toStdString();
}

std::string compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

BookmarkManager::BookmarkManager(const TavoStorageSource& volumes, IdentityOf identityOf, FileLocation bookmarkFile)
    : volumes_(volumes), identityOf_(std::move(identityOf)), bookmarkFile_(std::move(bookmarkFile))
{
}

BookmarkManager::BookmarkManager(const TavoStorageSource& volumes)
    : BookmarkManager(volumes, volumeIdentity, []() -> std::optional<fs::path> {
        const fs::path folder = platform::appDataDirectory();
        if (folder.empty())
            return std::nullopt;
        return folder / "Bookmarks.dict";
    })
{
}

std::optional<fs::path> BookmarkManager::bookmarkURL() const
{
    return bookmarkFile_();
}

bool BookmarkManager::shouldEnableURL(const QUrl& candidate) const
{
    // Having no volume list and having an empty one both refuse.
    const auto volumes = volumes_.tavoStorageInfoList();
    if (!volumes || volumes->empty()) {
        trace("Tavo device path is not exist");
        return false;
    }
    // Strict parsing makes bad text an invalid URL, and the whole URL must match, so a subfolder
    // of the volume is refused.
    const QUrl device(volumes->front().filePath, QUrl::StrictMode);
    return device.isValid() && device == candidate;
}

void BookmarkManager::saveBookmarkData(const QUrl& folder) const
{
    const auto file = bookmarkURL();
    // A URL that is not a local file yields no identity, so nothing is saved.
    const auto identity = folder.isLocalFile() ? identityOf_(folder.toLocalFile().toStdString()) : std::nullopt;
    if (!identity || !file) {
        trace("Error getting data or bookmarkURL");
        return;
    }
    // Only the latest choice is kept: an earlier consent for another folder is dropped.
    const QJsonObject bookmarks{{urlText(folder), QJsonObject{{identityKey, QString::fromStdString(*identity)}}}};
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write keeps the previous file.
    QSaveFile out(QString::fromStdString(file->string()));
    // Short-circuiting means commit runs only after a successful open and write.
    const bool saved = out.open(QIODevice::WriteOnly) &&
                       out.write(QJsonDocument(bookmarks).toJson()) >= 0 && out.commit();
    trace(saved ? "Did save data to url" : "Couldn't save bookmarks");
}

BookmarkManager::Read BookmarkManager::readBookmarks(QJsonObject& bookmarks, QString& error) const
{
    const auto file = bookmarkURL();
    if (!file) {
        trace("Bookmark not Exist... return");
        return Read::Missing;
    }
    std::error_code ignored;
    // A file that does not exist is Missing, not a failure; the error_code overload does not
    // throw.
    if (!fs::exists(*file, ignored))
        return Read::Missing;
    QFile in(QString::fromStdString(file->string()));
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return Read::Failed;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return Read::Failed;
    }
    // Anything but an object of bookmarks holds none.
    bookmarks = document.object();
    return Read::Done;
}

void BookmarkManager::loadBookmarks() const
{
    QJsonObject bookmarks;
    QString error;
    const Read read = readBookmarks(bookmarks, error);
    // Missing is silent; only a failed read is traced.
    if (read == Read::Failed)
        trace("Couldn't load bookmarks");
    if (read != Read::Done)
        return;
    // Each entry is restored for its traces; the results are not kept.
    for (auto entry = bookmarks.constBegin(); entry != bookmarks.constEnd(); ++entry)
        restoreBookmark(entry.key(), entry.value());
    trace("bokmark : " + compact(bookmarks));
}

BookmarkManager::Restore BookmarkManager::restoreBookmark(const QString& url, const QJsonValue& bookmark) const
{
    trace("Restoring " + text(url));
    const QUrl folder(url, QUrl::StrictMode);
    const QString stored = bookmark.toObject().value(identityKey).toString();
    if (!folder.isValid() || !folder.isLocalFile() || stored.isEmpty()) {
        trace("Error restoring bookmarks :", "not a folder bookmark");
        return Restore::Unresolvable;
    }
    trace("restoring bookmarks");
    const std::string path = folder.toLocalFile().toStdString();
    // An unmounted path gives no identity, which never equals the stored text, so it counts as
    // Stale.
    if (identityOf_(path) != stored.toStdString()) {
        trace("URL is stale");
        return Restore::Stale;
    }
    // R_OK and X_OK ask for read access and the right to enter the folder.
    if (::access(path.c_str(), R_OK | X_OK) != 0) {
        trace("Couldn't access: " + path);
        return Restore::AccessRefused;
    }
    return Restore::Granted;
}

bool BookmarkManager::isBookmarkExist(const QString& path) const
{
    QJsonObject bookmarks;
    QString error;
    const Read read = readBookmarks(bookmarks, error);
    if (read == Read::Failed)
        trace("bookmark load error : " + text(error));
    if (read != Read::Done || bookmarks.isEmpty())
        return false;
    // Only the first entry is checked, since saveBookmarkData writes just one.
    const auto entry = bookmarks.constBegin();
    const Restore restored = restoreBookmark(entry.key(), entry.value());
    // A consent for a volume that is gone or replaced is no consent: the user is asked again.
    const bool usable = restored == Restore::Granted || restored == Restore::AccessRefused;
    if (entry.key() != path || !usable) {
        trace("book mark is not Exist");
        return false;
    }
    trace("book mark is Exist");
    trace("book mark: " + text(entry.key()) + " " + compact(entry.value().toObject()));
    return true;
}

} // namespace quorvel::store
