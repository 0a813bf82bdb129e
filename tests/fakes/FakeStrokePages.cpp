/*
 * Serves one handle's stroke pages through two routes that capture this, so the object must
 * outlive the server's handling. A PUT moves pointer and appends it to moves_. A GET answers for
 * wherever pointer stands, using generate when it is set and the stored replies otherwise.
 */
#include "fakes/FakeStrokePages.h"

namespace quorvel::fakes {

FakeStrokePages::FakeStrokePages(FakeHttpServer& server, std::int64_t handleId)
    : handleId_(handleId)
{
    server.route("GET", dataPath(), [this](const FakeHttpRequest& request) {
        if (!authorized(request))
            return FakeHttpResponse::json(401, R"({"error":"invalid_token"})");
        if (generate) {
            auto made = generate(pointer);
            return made ? FakeHttpResponse::json(200, std::move(*made)) : FakeHttpResponse::json(404, R"({"error":"no_data"})");
        }
        const auto reply = replies_.find(pointer);
        if (reply == replies_.end())
            return FakeHttpResponse::json(404, R"({"error":"no_data"})");
        return FakeHttpResponse::json(200, reply->second);
    });
    server.route("PUT", handlePath(), [this](const FakeHttpRequest& request) {
        if (!authorized(request))
            return FakeHttpResponse::json(401, R"({"error":"invalid_token"})");
        if (request.header("Content-Type") != "application/x-www-form-urlencoded" || !request.body.startsWith("dataPointer="))
            return FakeHttpResponse::json(400, R"({"error":"bad_request"})");
        // Only authorized, well-formed PUTs are counted, refused ones included: with moveRefusals
        // {{2, 503}}, the second such PUT gets 503 and the pointer stays put.
        if (const auto refusal = moveRefusals.find(++moveRequests_); refusal != moveRefusals.end())
            return FakeHttpResponse::json(refusal->second, R"({"error":"refused"})");
        // Form decoding: "+" is a blank, "%XX" a byte.
        QByteArray value = request.body.mid(int(sizeof "dataPointer=") - 1);
        // Plus signs become blanks before percent decoding, so "a+b%2B" decodes to "a b+".
        value.replace('+', ' ');
        pointer = QByteArray::fromPercentEncoding(value);
        moves_.append(pointer);
        return FakeHttpResponse::json(200, "{}");
    });
}

// generate, accessToken and currentToken are kept.
void FakeStrokePages::clear()
{
    replies_.clear();
    moves_.clear();
    moveRefusals.clear();
    moveRequests_ = 0;
    pointer.clear();
}

QByteArray FakeStrokePages::handlePath() const
{
    return "/inkstore/v1/handle/" + QByteArray::number(static_cast<qlonglong>(handleId_));
}

QByteArray FakeStrokePages::dataPath() const
{
    return handlePath() + "/data";
}

bool FakeStrokePages::authorized(const FakeHttpRequest& request) const
{
    // currentToken is called at each request, so the accepted token can change between requests.
    return request.header("Authorization") == "Bearer " + (currentToken ? currentToken() : accessToken);
}

} // namespace quorvel::fakes
