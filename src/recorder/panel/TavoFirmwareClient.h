#pragma once

#include "recorder/panel/FirmwareList.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::recorder {

// What one request for the firmware list came back with.
struct FirmwareListAnswer {
    enum class Kind {
        noAnswer,     // no HTTP answer at all (no connection, time-out)
        notOk,        // an HTTP status other than 200
        undecodable,  // 200, but not a firmware list
        decoded,      // the list
    };
    Kind kind = Kind::noAnswer;
    FirmwareInfoData list;
};

// Asks the firmware server for its list, one request at a time, on the program's access manager:
// 60 s without progress ends it, redirects stay on the same host. Main thread.
class TavoFirmwareClient {
public:
    using Done = std::function<void(FirmwareListAnswer)>;
    // A list is a few entries; a larger answer is not one.
    static constexpr qint64 maxListBytes = 1 << 20;

    TavoFirmwareClient(QNetworkAccessManager& network, QUrl listUrl);
    ~TavoFirmwareClient();  // the request under way goes, unanswered
    TavoFirmwareClient(const TavoFirmwareClient&) = delete;
    TavoFirmwareClient& operator=(const TavoFirmwareClient&) = delete;

    // A request still under way is dropped: its answer would describe an older device.
    void requestFirmwareList(Done done);
    bool isRunning() const { return !reply_.isNull(); }

private:
    void drop();

    QNetworkAccessManager& network_;
    const QUrl listUrl_;
    QPointer<QNetworkReply> reply_;
};

} // namespace quorvel::recorder
