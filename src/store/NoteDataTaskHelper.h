#pragma once

#include "store/NotePackage.h"

#include <filesystem>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace quorvel::platform {
class SerialQueue;
}

namespace quorvel::store {

// Talks to the note server: the notebook list and the notebook packages. Used on the main thread;
// the archive work of a download runs on its own queue.
class NoteDataTaskHelper {
public:
    // Told on the main queue whether the work ended with its result in place.
    using Done = std::function<void(bool succeeded)>;

    struct Config {
        UnzipLimits unzipLimits;
    };

    static NoteDataTaskHelper& shared();

    explicit NoteDataTaskHelper(Config config = {});
    ~NoteDataTaskHelper();
    NoteDataTaskHelper(const NoteDataTaskHelper&) = delete;
    NoteDataTaskHelper& operator=(const NoteDataTaskHelper&) = delete;

    // Downloads the package at atURL (http or https only) and unpacks it into the package folder
    // toURL. Returns at once; callers find the folder once it is complete.
    void downloadNoteZipFile(const QUrl& atURL, const std::filesystem::path& toURL, Done done = {});

    // Blocks until the archive work posted so far has finished.
    void waitUntilIdle();

private:
    QNetworkAccessManager& network();
    void finishDownload(QNetworkReply& reply, const std::filesystem::path& body,
                        const std::filesystem::path& toURL, Done done);

    Config config_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<platform::SerialQueue> packageQueue_;
};

} // namespace quorvel::store
