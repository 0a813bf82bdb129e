// The update's download: an https address, no header, a temporary file beside the destination that
// gets the destination's name only once the whole update arrived.
#include "account/VersionControlHelper.h"

#include "platform/ExclusiveTempFile.h"
#include "platform/FileDescriptor.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/NetworkReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>
#include <limits>
#include <system_error>

namespace quorvel::account {
namespace {
using Kind = VersionControlHelper::DownloadResult::Kind;
}

void VersionControlHelper::downloadApplicationLatestVersion(const std::string& latestVersion,
                                                            const std::string& downloadURLString,
                                                            std::function<void(DownloadResult)> completion)
{
    // Every early failure ends here. The completion gets a default result (failed, status 0) on a
    // later turn of this object's event loop, never inside this call.
    const auto fail = [this, &completion](const char* why) {
        platform::trace("VersionControlHelper: the update is not downloaded:", why);
        QTimer::singleShot(0, this, [completion = std::move(completion)] { completion({}); });
    };
    // The service's address as it stands: a line break around it is no part of it, and it is never
    // encoded again.
    const QUrl url(QString::fromUtf8(downloadURLString).trimmed(), QUrl::StrictMode);
    if (!services_.configuration.mayCarrySecrets(url))
        return fail("the address is not https");
    const auto destination = destinationPath(latestVersion);
    if (!destination)
        return fail("no file name for this version");
    std::error_code folderError;
    // An error making the folder is not acted on here. If the folder is missing, creating the
    // temporary file fails and that error is traced instead.
    std::filesystem::create_directories(services_.downloadFolder, folderError);
    int error = 0;
    std::optional<platform::ExclusiveTempFile> created = platform::ExclusiveTempFile::create(*destination, error);
    if (!created)
        return fail(std::strerror(error));
    auto file = std::make_shared<platform::ExclusiveTempFile>(std::move(*created));

    QNetworkRequest request(url);
    // The timeout is counted in milliseconds, so the default 60 s becomes 60000.
    request.setTransferTimeout(static_cast<int>(services_.timeout.count()));
    QNetworkReply* reply = services_.network.get(request);
    // Each received piece is written whole to the temporary file. The file is held by a shared
    // pointer, so it lives as long as both this sink and the finished handler.
    auto body = platform::BoundedReplyBody::follow(*reply, std::numeric_limits<qint64>::max(), [file](const QByteArray& piece) {
        return platform::writeAll(file->descriptor(), {piece.constData(), static_cast<std::size_t>(piece.size())});
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, file, completion = std::move(completion)] {
        reply->deleteLater();
        body->drain();
        const std::optional<int> status = platform::httpStatus(*reply);
        DownloadResult result;
        // Outcomes in the order they are checked: a failed write or a transport error gives
        // failed; any status but 200, e.g. 404, gives refused with 404 (0 when no status was
        // read); a failed publish gives failed; otherwise the result is finished with the target
        // path.
        if (body->sinkFailed() || platform::isTransportError(*reply)) {
            platform::trace("VersionControlHelper: the update's download failed:", reply->error());
        } else if (status != 200) {
            platform::trace("VersionControlHelper: the update's download was answered", status.value_or(0));
            result = {Kind::refused, {}, status.value_or(0)};
        } else if (const int published = file->publish(); published != 0) {
            platform::trace("VersionControlHelper: the update cannot be named:", std::strerror(published));
        } else {
            result = {Kind::finished, file->target(), 200};
        }
        // discard runs after every outcome, after publish when that succeeded, and before the
        // completion is called.
        file->discard();
        completion(result);
    });
}

} // namespace quorvel::account
