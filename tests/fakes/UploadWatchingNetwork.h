#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace quorvel::fakes {

// A network that counts the requests whose whole body has left. A request's upload progress reaches
// its reply after the server may already hold the body, and the reply counts that progress as activity:
// a test that moves a virtual clock waits for it first, or the late progress restarts the idle limit.
class UploadWatchingNetwork final : public QNetworkAccessManager {
public:
    int bodiesSent() const { return bodiesSent_; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, body);
        // The count's connection goes with a child of the reply, on this thread, once the reply has
        // finished: left to the reply's own end, Qt may free it on its HTTP thread with the upload.
        auto* scope = new QObject(reply);
        connect(reply, &QNetworkReply::uploadProgress, scope, [this](qint64 sent, qint64 total) {
            if (total > 0 && sent == total)
                ++bodiesSent_;
        });
        connect(reply, &QNetworkReply::finished, scope, &QObject::deleteLater);
        return reply;
    }

private:
    int bodiesSent_ = 0;
};

} // namespace quorvel::fakes
