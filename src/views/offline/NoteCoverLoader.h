#pragma once

#include "views/offline/OfflineNoteKey.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace quorvel::views {

// The covers of the notebooks in a pen, fetched once per note from the notebook's thumbnail
// address: http or https only, a 2xx answer of at most 5 MiB that reads as an image. Main thread;
// a failed fetch leaves the note without a cover. Each fetch ends with one call of `loaded`, with a
// null image when it failed.
class NoteCoverLoader final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxCoverBytes = qint64{5} << 20;
    using Loaded = std::function<void(const OfflineNoteKey& note, const QImage& cover)>;

    NoteCoverLoader(QNetworkAccessManager& network, Loaded loaded, QObject* parent = nullptr);

    // The note's cover once it arrived; a null image before and after a failed fetch.
    QImage cover(const OfflineNoteKey& note) const;
    bool hasFinished(const OfflineNoteKey& note) const;
    // Starts the note's one fetch; later calls for the same note do nothing.
    void fetch(const OfflineNoteKey& note, const QString& address);

private:
    void finished(const OfflineNoteKey& note, const QByteArray& body, bool ok);

    QNetworkAccessManager& network_;
    const Loaded loaded_;
    std::map<OfflineNoteKey, std::optional<QImage>> covers_;  // every note asked for; none while fetching
};

} // namespace quorvel::views
