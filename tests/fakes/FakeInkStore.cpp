/*
 * Serves a fake ink store's two routes on a FakeHttpServer through handlers that capture this, so
 * the store must outlive the server's use of them. Each request must pass the bearer check first.
 * Handle creation then needs an empty request, while an upload is parsed into items and is either
 * refused whole by a scripted tag status or appended to the accepted list. Tests read the counters
 * and accepted items afterwards.
 */
#include "fakes/FakeInkStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quorvel::fakes {
namespace {

// Parses an upload body: anything but a JSON array yields nullopt, and an empty array yields no
// items. Each element must be an object of exactly four members with a string "data". The other
// fields are read by name and become empty when missing or not strings. A non-object element reads
// as an empty object and fails the size check.
std::optional<std::vector<FakeInkStore::Item>> itemsOf(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    std::vector<FakeInkStore::Item> items;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const auto text = [&](const char* key) { return object.value(QLatin1String(key)).toString().toUtf8(); };
        if (object.size() != 4 || !object.value(QLatin1String("data")).isString())
            return std::nullopt;
        items.push_back({text("mimeType"), text("data"), text("tag"), text("createDate")});
    }
    return items;
}

} // namespace

FakeInkStore::FakeInkStore(FakeHttpServer& server, std::int64_t handleId)
    : handleId_(handleId)
{
    // handleId_ is already set here, since member initializers run before the body; for example,
    // id 42 routes "/inkstore/v1/handle/42/data".
    server.route("POST", dataPath(), [this](const FakeHttpRequest& request) { return upload(request); });
    server.route("POST", "/inkstore/v1/handle", [this](const FakeHttpRequest& request) { return createHandle(request); });
}

bool FakeInkStore::authorized(const FakeHttpRequest& request) const
{
    // A set currentToken wins over accessToken and is called on every request, so a rotated token
    // is seen at once.
    return request.header("Authorization") == "Bearer " + (currentToken ? currentToken() : accessToken);
}

QByteArray FakeInkStore::handleReply() const
{
    const QJsonObject handle{{"handleId", static_cast<qint64>(handleId_)},
                             {"scope", "userdata"},
                             {"dataPointer", "dp-0"},
                             {"isActive", true},
                             {"createdAt", "2026-12-01T08:00:00Z"},
                             {"modifiedAt", "2026-12-01T08:00:00Z"}};
    return QJsonDocument(handle).toJson(QJsonDocument::Compact);
}

FakeHttpResponse FakeInkStore::createHandle(const FakeHttpRequest& request)
{
    if (!authorized(request))
        return FakeHttpResponse::json(401, R"({"error":"invalid_token"})");
    // Creation accepts neither a body nor a Content-Type header, and only a successful creation is
    // counted.
    if (request.bodySize != 0 || !request.header("Content-Type").isEmpty())
        return FakeHttpResponse::json(400, R"({"error":"bad_request"})");
    ++handlesCreated_;
    return FakeHttpResponse::json(200, handleReply());
}

QByteArray FakeInkStore::dataPath() const
{
    return "/inkstore/v1/handle/" + QByteArray::number(static_cast<qlonglong>(handleId_)) + "/data";
}

FakeHttpResponse FakeInkStore::upload(const FakeHttpRequest& request)
{
    if (!authorized(request))
        return FakeHttpResponse::json(401, R"({"error":"invalid_token"})");
    // A declared size with no stored body is an upload whose body was only hashed: it is accepted
    // and counted but adds no items.
    if (request.body.isEmpty() && request.bodySize > 0) {
        ++acceptedUploads_;
        return FakeHttpResponse::json(200, "{}");
    }
    const auto items = itemsOf(request.body);
    if (!items)
        return FakeHttpResponse::json(400, R"({"error":"bad_request"})");
    // One tagged item refuses the whole upload with the scripted status before anything is stored;
    // the first matching item in order decides the status.
    for (const Item& item : *items) {
        if (const auto status = statusByTag_.find(item.tag); status != statusByTag_.end())
            return FakeHttpResponse::json(status->second, R"({"error":"refused"})");
    }
    accepted_.insert(accepted_.end(), items->begin(), items->end());
    ++acceptedUploads_;
    return FakeHttpResponse::json(200, "{}");
}

} // namespace quorvel::fakes
