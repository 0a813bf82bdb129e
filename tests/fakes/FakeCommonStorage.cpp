/*
 * Serves the update and notice records, the large-file lookup, the artefact download and the
 * user-id query on a FakeHttpServer. Every route except the download requires the appkey header.
 * Each handler reads the public fields when a request arrives, so a test can change them after
 * construction.
 */
#include "fakes/FakeCommonStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::fakes {
namespace {

const QByteArray kStorage = "/common/storage/Quorvel_MAC/";
const QByteArray kArtefactPath = "/files/update";

FakeHttpResponse unauthorised()
{
    return FakeHttpResponse::json(401, R"({"errorcode":401})");
}

} // namespace

FakeCommonStorage::FakeCommonStorage(FakeHttpServer& server) : server_(server)
{
    // A pointer to member lets each route read its field at request time; the key is a string
    // literal, so its captured pointer stays valid.
    const auto recordRoute = [this](const char* key, std::optional<QString> FakeCommonStorage::*field) {
        server_.route("GET", kStorage + key, [this, key, field](const FakeHttpRequest& request) {
            return record(request, key, this->*field);
        });
    };
    recordRoute("version", &FakeCommonStorage::version);
    recordRoute("bundleAndAppStoreURL", &FakeCommonStorage::storeLink);
    recordRoute("forced", &FakeCommonStorage::forced);
    recordRoute("message", &FakeCommonStorage::noticeMessage);

    server_.route("GET", "/common/bigstorage", [this](const FakeHttpRequest& request) {
        if (!hasAppKey(request))
            return unauthorised();
        // An empty storedPath never matches, because an empty path header is refused first.
        if (request.header("verb") != "GET" || request.header("path").isEmpty() || request.header("path") != storedPath)
            return FakeHttpResponse(404, "no such file");
        // Answers with plain text rather than JSON: the artefact's address on this server followed
        // by addressSuffix.
        return FakeHttpResponse(200, artefactAddress().toUtf8() + addressSuffix);
    });
    server_.route("GET", kArtefactPath, [this](const FakeHttpRequest&) {
        // An empty artefact gives 404.
        return artefact.isEmpty() ? FakeHttpResponse(404) : FakeHttpResponse(200, artefact);
    });
    server_.route("GET", "/quorvel/eula", [this](const FakeHttpRequest& request) {
        // A missing appkey and a wrong cmd header both answer 401.
        if (!hasAppKey(request) || request.header("cmd") != "userid")
            return unauthorised();
        return FakeHttpResponse::json(200, userIdReply);
    });
}

QString FakeCommonStorage::artefactAddress() const
{
    return server_.url(QString::fromLatin1(kArtefactPath)).toString();
}

QString FakeCommonStorage::noticeList(std::initializer_list<std::pair<int, QString>> entries)
{
    QJsonArray list;
    for (const auto& [language, message] : entries)
        list.append(QJsonObject{{"languageCode", language}, {"message", message}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"messageList", list}}).toJson(QJsonDocument::Compact));
}

bool FakeCommonStorage::hasAppKey(const FakeHttpRequest& request) const
{
    // An empty appKey refuses every request, even one that sends an empty header.
    return !appKey.isEmpty() && request.header("appkey") == appKey;
}

FakeHttpResponse FakeCommonStorage::record(const FakeHttpRequest& request, const char* key,
                                           const std::optional<QString>& value) const
{
    if (!hasAppKey(request))
        return unauthorised();
    // The key is checked first, so an unset record still answers 401 to a request without the key.
    if (!value)
        return FakeHttpResponse(404);
    // For version "2.1" the body is {"errorcode":0,"version":"2.1"}.
    const QJsonObject reply{{"errorcode", 0}, {QString::fromLatin1(key), *value}};
    return FakeHttpResponse::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace quorvel::fakes
