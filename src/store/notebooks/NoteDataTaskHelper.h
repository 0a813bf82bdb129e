#pragma once

#include "store/notebooks/NotePackage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QtGlobal>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace quorvel::platform {
class Clock;
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::store {

struct NoteServerData;

// The date of the last stored notebook list.
inline constexpr std::string_view kNoteDataLastUpdatedDateKey = "noteDataLastUpdatedDate";
// Talks to the note server: the notebook list and the notebook packages. Used on the main thread;
// the archive work of a download runs on its own queue.
class NoteDataTaskHelper {
public:
    // Told on the main queue whether the work ended with its result in place.
    using Done = std::function<void(bool succeeded)>;

    struct Config {
        UnzipLimits unzipLimits;
        // The largest notebook list reply and package the server may send; larger ones are
        // stopped as they arrive and count as failed.
        qint64 maxNoteListBytes = qint64{16} << 20;
        qint64 maxPackageBytes = qint64{1} << 30;
        std::shared_ptr<platform::UserDefaults> defaults;  // empty ones of its own when null
        const platform::ServiceConfiguration* services = nullptr;  // one loaded for it when null
        const platform::Clock* clock = nullptr;           // a system clock of its own when null
        QNetworkAccessManager* network = nullptr;         // one of its own when null; outlives the helper
    };

    NoteDataTaskHelper();
    explicit NoteDataTaskHelper(Config config);
    ~NoteDataTaskHelper();
    NoteDataTaskHelper(const NoteDataTaskHelper&) = delete;
    NoteDataTaskHelper& operator=(const NoteDataTaskHelper&) = delete;

    // Fetches the note server's notebook list and stores it in place of the stored one.
    void getNoteDataFromNoteServer(Done done = {});
    // Stores a decoded list and notes the date; an empty list keeps the stored notebooks.
    // Answers false, leaving the date alone, when the list could not be stored.
    bool saveNoteServerNoteData(const NoteServerData& data);
    // Whether the list was stored on the current UTC calendar day.
    bool isNoteDataSavedToday() const;
    // The start-up refresh: fetches unless today's list is stored. done tells whether a fetched
    // list was stored; it is not called when nothing was fetched.
    void refreshNoteDataIfNeeded(Done done = {});

    // Downloads the package at atURL (http or https only; https only when the note server is
    // configured with https) and unpacks it into the package folder toURL. Returns at once; done
    // tells whether the package is in place.
    void downloadNoteZipFile(const QUrl& atURL, const std::filesystem::path& toURL, Done done = {});

    // Blocks until the archive work posted so far has finished.
    void waitUntilIdle();

private:
    QNetworkAccessManager& network();
    platform::UserDefaults& defaults() const;
    const platform::ServiceConfiguration& services() const;
    const platform::Clock& clock() const;
    void finishNoteList(QNetworkReply& reply, const QByteArray& body, bool tooLarge, Done done);
    void finishDownload(QNetworkReply& reply, const std::filesystem::path& body,
                        const std::filesystem::path& toURL, Done done);

    Config config_;
    std::unique_ptr<const platform::ServiceConfiguration> ownServices_;
    std::unique_ptr<const platform::Clock> ownClock_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<platform::SerialQueue> packageQueue_;
};

} // namespace quorvel::store
