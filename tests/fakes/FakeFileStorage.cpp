/*
 * Serves the storage's HTTP routes from its public fields and records what the program sends. The
 * exact routes on the list path win over the prefix routes, because the server tries exact routes
 * first. An upload goes address, then bytes, then metadata. address only hands out an upload URI,
 * bytes marks the name stored, and metadata succeeds only for a stored name. Downloads look at
 * contents alone.
 */
#include "fakes/FakeFileStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace quorvel::fakes {
namespace {

QByteArray encoded(const std::string& name)
{
    // Percent-encodes every character outside the unreserved set, slash included, so a name stays
    // one path segment; decoded reverses it.
    return QUrl::toPercentEncoding(QString::fromStdString(name));
}

std::string decoded(const QByteArray& text)
{
    return QUrl::fromPercentEncoding(text).toStdString();
}

// The value of one field of a form body, decoded.
std::string formField(const QByteArray& body, const QByteArray& name)
{
    for (const QByteArray& pair : body.split('&')) {
        // The "=" keeps a field named fileNameX from matching fileName. The first match wins, and
        // a missing field gives an empty string.
        if (pair.startsWith(name + "="))
            return decoded(pair.mid(name.size() + 1));
    }
    return {};
}

FakeHttpResponse refused()
{
    return FakeHttpResponse::json(401, R"({"error":"invalid_token"})");
}

} // namespace

FakeFileStorage::FakeFileStorage(FakeHttpServer& server, FakeHttpServer* uploadHost)
    : server_(server)
    , uploadHost_(uploadHost ? *uploadHost : server)
{
    server_.route("GET", listPath(), [this](const FakeHttpRequest& request) { return list(request); });
    server_.route("POST", listPath(), [this](const FakeHttpRequest& request) { return address(request); });
    server_.routePrefix("PUT", listPath() + "/", [this](const FakeHttpRequest& request) { return writeMetadata(request); });
    server_.routePrefix("GET", listPath() + "/", [this](const FakeHttpRequest& request) { return downloadAddress(request); });
    server_.routePrefix("GET", "/files/", [this](const FakeHttpRequest& request) {
        // sizeof counts the terminating null, hence the minus one: the name starts after the seven
        // characters of "/files/". This route asks for no token.
        const auto found = contents.find(decoded(request.path().mid(qsizetype(sizeof("/files/") - 1))));
        return found == contents.end() ? FakeHttpResponse(404) : FakeHttpResponse(200, found->second);
    });
    uploadHost_.routePrefix("PUT", "/upload/", [this](const FakeHttpRequest& request) { return bytes(request); });
    // Upload bodies are only counted and hashed, so bytes() sees an empty body and a large upload
    // never sits in memory.
    uploadHost_.hashBodies("PUT", "/upload/");
}

QByteArray FakeFileStorage::uploadPath(const std::string& name) const
{
    return "/upload/" + encoded(name);
}

QByteArray FakeFileStorage::metadataPath(const std::string& name)
{
    return listPath() + "/" + encoded(name) + "/metadata";
}

std::vector<std::string> FakeFileStorage::addressRequests() const
{
    std::vector<std::string> names;
    for (const FakeHttpRequest& request : server_.received("POST", listPath()))
        names.push_back(formField(request.body, "fileName"));
    return names;
}

bool FakeFileStorage::authorized(const FakeHttpRequest& request) const
{
    return request.header("Authorization") == "Bearer " + accessToken;
}

FakeHttpResponse FakeFileStorage::list(const FakeHttpRequest& request) const
{
    if (!authorized(request))
        return refused();
    if (!listed)
        return FakeHttpResponse::json(404, R"({"error":"no files"})");
    const qsizetype query = request.target.indexOf('?');
    const QUrlQuery items(QString::fromUtf8(query < 0 ? QByteArray() : request.target.mid(query + 1)));
    const QByteArray token = items.queryItemValue("nextPageToken", QUrl::FullyDecoded).toUtf8();
    const Page empty;
    // With no pages and no token, the reply is one empty page. Take pages {"" names a,b, next
    // "p2"} and {"p2" names c}. The plain list gets a,b and nextPageToken p2. Then
    // ?nextPageToken=p2 gets c, with no token. An unmatched token answers 400, and if several
    // pages match, the last one wins.
    const Page* page = pages.empty() && token.isEmpty() ? &empty : nullptr;
    for (const Page& candidate : pages) {
        if (candidate.token == token)
            page = &candidate;
    }
    if (!page)
        return FakeHttpResponse::json(400, R"({"error":"bad_token"})");
    QJsonArray elements;
    for (const std::string& name : page->names)
        elements.append(QJsonObject{{"fileName", QString::fromStdString(name)}, {"fileSize", 1024}});
    // totalElements counts only this page's names; in the example above the second page reports 1.
    QJsonObject reply{{"kind", "storage#files"}, {"totalElements", int(elements.size())}, {"resultElements", elements}};
    if (!page->next.isEmpty())
        reply.insert("nextPageToken", QString::fromUtf8(page->next));
    return FakeHttpResponse::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

FakeHttpResponse FakeFileStorage::address(const FakeHttpRequest& request)
{
    if (!authorized(request))
        return refused();
    const std::string name = formField(request.body, "fileName");
    if (name.empty() || formField(request.body, "mimeType") != "audio/m4a")
        return FakeHttpResponse::json(400, R"({"error":"bad_request"})");
    // Only bytes() adds to stored, so asking again before the bytes arrive still gets an address.
    if (stored.contains(name))
        return FakeHttpResponse::json(409, R"({"error":"exists"})");
    const QJsonObject reply{{"createdAt", "2021-04-19T15:30:45Z"},
                            {"expiredAt", "2021-04-19T16:30:45Z"},
                            {"requestHeaders", QJsonObject{{"Content-Type", "audio/m4a"}}},
                            {"requestUri", uploadHost_.url(QString::fromUtf8(uploadPath(name))).toString()}};
    return FakeHttpResponse::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

FakeHttpResponse FakeFileStorage::bytes(const FakeHttpRequest& request)
{
    const std::string name = decoded(request.path().mid(qsizetype(sizeof("/upload/") - 1)));
    // Records the Authorization header as sent without checking it; the answer is 200 whatever
    // arrives.
    uploads_.push_back({name, request.bodySize, request.bodySha256, request.header("Content-Type"),
                        request.header("Authorization")});
    stored.insert(name);
    return FakeHttpResponse(200);
}

FakeHttpResponse FakeFileStorage::writeMetadata(const FakeHttpRequest& request)
{
    if (!authorized(request))
        return refused();
    const QByteArray path = request.path();
    const QByteArray suffix = "/metadata";
    if (!path.endsWith(suffix))
        return FakeHttpResponse(404);
    // For "/storage/v1/file/a%20b/metadata" (16 + 1 + 5 + 9 bytes), this takes the 5 bytes from
    // index 17 and decodes them to "a b".
    const std::string name = decoded(path.mid(listPath().size() + 1, path.size() - listPath().size() - 1 - suffix.size()));
    // Recorded before the stored check, so metadata() also lists writes that were answered 404.
    metadata_.push_back({name, request.body});
    return stored.contains(name) ? FakeHttpResponse::json(200, "{}") : FakeHttpResponse::json(404, R"({"error":"no file"})");
}

FakeHttpResponse FakeFileStorage::downloadAddress(const FakeHttpRequest& request) const
{
    if (!authorized(request))
        return refused();
    // Only contents decides the 404, so a name that is only in stored has no download.
    const std::string name = decoded(request.path().mid(listPath().size() + 1));
    if (!contents.contains(name))
        return FakeHttpResponse::json(404, R"({"error":"no file"})");
    const QJsonObject reply{{"createdAt", "2021-04-19T15:30:45Z"},
                            {"expiredAt", "2021-04-19T16:30:45Z"},
                            {"requestUri", server_.url("/files/" + QString::fromUtf8(encoded(name))).toString()}};
    return FakeHttpResponse::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace quorvel::fakes
