#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QObject;

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::account {

// What came back from the common storage service.
struct CommonStorageReply {
    bool answered = false;      // an HTTP answer arrived whole (any status)
    std::optional<int> status;  // its status
    QByteArray body;

    bool isOK() const { return answered && status == 200; }
};

// Whether a body is well-formed UTF-8 text.
bool isUtf8Text(const QByteArray& body);

using CommonStorageHeaders = QList<QPair<QByteArray, QByteArray>>;

// A GET to the common storage service with the "appkey" header and then `extraHeaders` in order.
// Only https addresses are asked (plain http only to loopback where the configuration allows it);
// another address, a failed transfer, a time-out or a body over 1 MiB give an unanswered reply. `done`
// runs once on `context`'s thread, never before this returns, and not at all once `context` is gone.
void getFromCommonStorage(QNetworkAccessManager& network, const platform::ServiceConfiguration& configuration,
                          const std::string& address, const CommonStorageHeaders& extraHeaders,
                          std::chrono::milliseconds timeout, QObject* context,
                          std::function<void(const CommonStorageReply&)> done);

} // namespace quorvel::account
