/*
 * Fetches each note's cover image at most once, keeps the result per note and reports every
 * finished fetch through the loaded callback. fetch first marks the note as pending and then
 * checks the address. A valid web address starts a GET whose body is collected up to the size
 * bound. Both the immediate failure path and the reply's finished handler go through finished().
 * finished() decodes the image, stores it, even when null, and calls the callback.
 */
#include "views/offline/NoteCoverLoader.h"

#include "platform/Trace.h"
#include "platform/NetworkReplies.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel::views {

NoteCoverLoader::NoteCoverLoader(QNetworkAccessManager& network, Loaded loaded, QObject* parent)
    : QObject(parent), network_(network), loaded_(std::move(loaded))
{
}

QImage NoteCoverLoader::cover(const OfflineNoteKey& note) const
{
    const auto found = covers_.find(note);
    // A note still fetching has an empty optional, so it answers a null image, just as an unknown
    // note or a failed fetch does.
    return found == covers_.end() ? QImage() : found->second.value_or(QImage());
}

bool NoteCoverLoader::hasFinished(const OfflineNoteKey& note) const
{
    const auto found = covers_.find(note);
    return found != covers_.end() && found->second.has_value();
}

void NoteCoverLoader::fetch(const OfflineNoteKey& note, const QString& address)
{
    // try_emplace inserts the empty "pending" marker only for a new note. Any repeat, including
    // one after a failed fetch, returns here, so a failed cover is never retried.
    if (!covers_.try_emplace(note).second)
        return;
    // StrictMode makes a malformed address invalid instead of being parsed tolerantly.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !platform::isWebUrl(url)) {
        platform::trace("No cover for note", note.note, ": not a web address");
        // A rejected address still goes through finished(), so the callback runs once and the note
        // counts as finished.
        finished(note, {}, false);
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    reply->setParent(this);  // a fetch still running when the sheet goes is aborted with it
    auto body = std::make_shared<QByteArray>();
    // Pieces are appended to a body shared by the collector and the finished handler; the bound
    // stops collecting past kMaxCoverBytes.
    const auto bounded = platform::BoundedReplyBody::follow(*reply, kMaxCoverBytes, [body](const QByteArray& piece) {
        body->append(piece);
        return true;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, note, body, bounded] {
        reply->deleteLater();
        // Reads what is left of the reply before the size, error and status are judged.
        bounded->drain();
        const auto status = platform::httpStatus(*reply);
        // A reply succeeds only when there is no network error, the body stayed within the bound
        // and the status is 2xx. For example, a 304 or a reply with no HTTP status counts as
        // failed.
        const bool ok = reply->error() == QNetworkReply::NoError && !bounded->tooLarge() && status && *status >= 200
                        && *status < 300;
        finished(note, *body, ok);
    });
}

void NoteCoverLoader::finished(const OfflineNoteKey& note, const QByteArray& body, bool ok)
{
    QImage image;
    if (ok) {
        QBuffer buffer;
        buffer.setData(body);
        QImageReader reader(&buffer);
        // A cover is small: an image that claims a huge size is not decoded.
        reader.setAllocationLimit(64);
        image = reader.read();
        if (image.isNull())
            platform::trace("No cover for note", note.note, ":", reader.errorString().toStdString());
    } else {
        platform::trace("No cover for note", note.note, ": the fetch failed");
    }
    // A null image is stored as well, so hasFinished turns true after a failure too.
    covers_[note] = image;
    // The callback may be empty; the cover is still kept for cover().
    if (loaded_)
        loaded_(note, image);
}

} // namespace quorvel::views
