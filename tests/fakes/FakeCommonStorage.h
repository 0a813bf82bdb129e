#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel::fakes {

// The maker's common storage service on a FakeHttpServer: the program's latest version, store link,
// forced flag and notice, the address of a stored file and the file itself, and the terms-of-use
// identifier. Every route but the file's wants the "appkey" header with `appKey` (else 401); the
// stored-file route wants "path" and "verb: GET" too. A field left empty answers 404; scripted
// answers on the server take precedence.
class FakeCommonStorage {
public:
    explicit FakeCommonStorage(FakeHttpServer& server);

    // The application key it expects; tests take it from the configuration.
    QByteArray appKey;
    // The records' values; none: the route answers 404.
    std::optional<QString> version = QStringLiteral("1.0.0");
    std::optional<QString> storeLink = QString();
    std::optional<QString> forced = QStringLiteral("false");
    // The notice reply's "message": the JSON text of a notice list, or anything else.
    std::optional<QString> noticeMessage;
    // The stored update: its storage path, its bytes, and what follows the address in the answer.
    QByteArray storedPath;
    QByteArray artefact;
    QByteArray addressSuffix;
    // The identifier reply's body.
    QByteArray userIdReply = R"({"userid":"u-3f9a"})";

    // Where the artefact is served; "verb" and "path" lead here.
    QString artefactAddress() const;
    // A notice list's JSON text from (languageCode, message) pairs, in order.
    static QString noticeList(std::initializer_list<std::pair<int, QString>> entries);

private:
    FakeHttpResponse record(const FakeHttpRequest& request, const char* key, const std::optional<QString>& value) const;
    bool hasAppKey(const FakeHttpRequest& request) const;

    FakeHttpServer& server_;
};

} // namespace quorvel::fakes
