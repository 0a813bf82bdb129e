// The request layer against the fake web server on loopback.
#include "sync/UploadFixture.h"

#include "fakes/TraceCapture.h"

namespace quorvel::sync::test {
namespace {

using fakes::FakeHttpResponse;
using namespace std::chrono_literals;

// Adds send helpers to the upload fixture. When a start is expected, they pump events until the
// callback has fired; otherwise they return at once with no reply.
class SyncHttpTest : public UploadTest {
protected:
    std::optional<SyncReply> get(const QString& path, SyncHttp::Start expected = SyncHttp::Start::started)
    {
        return request(SyncHttp::Request{"GET", server_.url(path), {}, nullptr}, expected);
    }

    std::optional<SyncReply> request(const SyncHttp::Request& request, SyncHttp::Start expected = SyncHttp::Start::started)
    {
        std::optional<SyncReply> reply;
        // send reports its start outcome synchronously. Only a started request calls back later.
        EXPECT_EQ(http_->send(request, context_, [&](SyncReply answered) { reply = std::move(answered); }), expected);
        if (expected == SyncHttp::Start::started) {
            EXPECT_TRUE(quorvel::test::processEventsUntil([&] { return reply.has_value(); }));
        }
        return reply;
    }
};

// Only the configured host is authorized, and only over https, on the default port and without
// user info; the loopback server is authorized only on its own port. The refusals that follow are
// checked in turn: a foreign address, loopback when disallowed, a missing login entry and a
// cancelled context. None of them puts a byte on the wire.
TEST_F(SyncHttpTest, TheTokenGoesOnlyToAConfiguredServiceOverHttpsOrTestLoopback)
{
    EXPECT_TRUE(http_->mayAuthorize(server_.url("/inkstore/v1/handle/7/data")));
    EXPECT_TRUE(http_->mayAuthorize(QUrl("https://account.quorvel.app/oauth/token")));
    for (const char* url : {"https://account.quorvel.app.evil.example/", "http://account.quorvel.app/oauth/token",
                            "https://evil.example/inkstore", "https://user@account.quorvel.app/x",
                            "https://account.quorvel.app:444/x"})
        EXPECT_FALSE(http_->mayAuthorize(QUrl(url))) << url;
    EXPECT_FALSE(http_->mayAuthorize(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server_.port() + 1))));

    request({"GET", QUrl("https://evil.example/x"), {}, nullptr}, SyncHttp::Start::addressRefused);
    configuration_->setLoopbackHttpAllowed(false);
    get("/x", SyncHttp::Start::addressRefused);
    configuration_->setLoopbackHttpAllowed(true);
    loginData().removeLogin();
    get("/x", SyncHttp::Start::noLoginEntry);
    context_.cancel();
    get("/x", SyncHttp::Start::cancelled);
    EXPECT_TRUE(server_.received().empty());
}

// The capture collects trace lines while the request runs. Neither the bearer token nor any part
// of the body may appear in them.
TEST_F(SyncHttpTest, ARequestCarriesItsHeadersAndBodyAndIsNeverTraced)
{
    fakes::TraceCapture trace;
    server_.respond("/put", FakeHttpResponse(204));
    const auto body = std::make_shared<const std::string>(R"({"endTime":"1","pages":[]})");
    const auto reply = request({"PUT", server_.url("/put"), "application/json; charset=utf-8", body});
    const std::vector<std::string> lines = trace.lines();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 204);
    EXPECT_EQ(reply->errorCode, 0);
    const auto received = server_.received().at(0);
    EXPECT_EQ(received.method, "PUT");
    EXPECT_EQ(received.body.toStdString(), *body);
    EXPECT_EQ(received.header("Authorization"), "Bearer acc.T0ken+/=");
    EXPECT_EQ(received.header("Content-Type"), "application/json; charset=utf-8");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("acc.T0ken"), std::string::npos) << line;
        EXPECT_EQ(line.find("endTime"), std::string::npos) << line;
    }
}

// A 302 is returned as the reply and not followed. A reply whose body is cut short keeps its
// status 200 but gets errorCode -1. A dropped connection has no status and -1. A 17 MiB reply,
// with or without an announced length, is refused under the default limits with -1 and an empty
// body.
TEST_F(SyncHttpTest, StatusComesFirstAndWithoutOneTheTransportFailureIsCoded)
{
    FakeHttpResponse redirect(302);
    redirect.headers = {{"Location", server_.url("/elsewhere").toEncoded()}};
    server_.respond("/moved", redirect);
    server_.respond("/cut", FakeHttpResponse(200, QByteArray(100, 'x'), 10));
    server_.respond("/dropped", FakeHttpResponse::dropped());
    server_.respond("/huge", FakeHttpResponse::streaming({QByteArray(1 << 20, 'x'), 17}));
    server_.respond("/huge-unannounced", FakeHttpResponse::streaming({QByteArray(1 << 20, 'x'), 17, false}));

    const auto moved = get("/moved");
    EXPECT_EQ(moved->status, 302) << "redirects are not followed";
    EXPECT_EQ(server_.received("GET", "/elsewhere").size(), 0);
    const auto cut = get("/cut");
    EXPECT_EQ(cut->status, 200);
    EXPECT_EQ(cut->errorCode, -1);
    const auto dropped = get("/dropped");
    EXPECT_FALSE(dropped->status);
    EXPECT_EQ(dropped->errorCode, -1);
    for (const char* path : {"/huge", "/huge-unannounced"}) {
        const auto huge = get(QString::fromLatin1(path));
        EXPECT_EQ(huge->errorCode, -1) << path;
        EXPECT_TRUE(huge->body.isEmpty()) << path;
    }
}

// With maxReplyBytes set to 64 MiB, the 17 MiB reply is taken whole. replyPadding 64 guarantees at
// least 64 readable bytes past the end of the data in the same buffer.
TEST_F(SyncHttpTest, ARequestMayTakeALargerReplyReadIntoOnePaddedBuffer)
{
    server_.respond("/pages", FakeHttpResponse::streaming({QByteArray(1 << 20, 'x'), 17}));
    server_.respond("/too-many-pages", FakeHttpResponse::streaming({QByteArray(1 << 20, 'x'), 65}));
    SyncHttp::Request pages{"GET", server_.url("/pages"), {}, nullptr};
    pages.maxReplyBytes = 64 << 20;
    pages.replyPadding = 64;

    const auto large = request(pages);
    EXPECT_EQ(large->errorCode, 0);
    EXPECT_EQ(large->body.size(), 17 << 20);
    EXPECT_GE(readableLength(large->body), std::size_t(large->body.size()) + 64) << "read without a copy";

    // A 65 MiB reply is over the 64 MiB limit. It is refused from its announced length, so fewer
    // than 33 MiB are streamed before the stop.
    pages.url = server_.url("/too-many-pages");
    const auto tooLarge = request(pages);
    EXPECT_EQ(tooLarge->errorCode, -1);
    EXPECT_LT(server_.streamedBytes(), (17 + 16) << 20) << "refused by its announced length, not read";
}

// readableLength counts from the data's start to the end of the allocation. For example, after
// 4000 bytes are removed from the front of a buffer with capacity 8192, the result is 8192 − 4000
// = 4192.
TEST(ReadableLength, CountsOnlyTheBufferAfterTheData)
{
    // Removing from the front leaves the free space before the data, where capacity() still counts it.
    QByteArray body(4096, 'x');
    body.reserve(8192);
    const qsizetype capacity = body.capacity();
    body.remove(0, 4000);
    ASSERT_EQ(body.capacity(), capacity) << "Qt moved the data instead of leaving space before it";
    EXPECT_EQ(readableLength(body), std::size_t(capacity - 4000));

    QByteArray raw = QByteArray::fromRawData("{}", 2);
    EXPECT_EQ(readableLength(raw), 2u) << "data that is not Qt's own has no free space";
}

// On the manual clock, 59 s of silence gives no reply, and the 60th second ends the request with
// -1001 and no status. A second request cancelled while pending ends with -999, and the context's
// request set goes from 1 to 0.
TEST_F(SyncHttpTest, AMinuteWithoutAnAnswerTimesOutAndACancelHasItsOwnCode)
{
    server_.respond("/silent", FakeHttpResponse::silent());
    std::optional<SyncReply> reply;
    ASSERT_EQ(http_->send({"GET", server_.url("/silent"), {}, nullptr}, context_, [&](SyncReply r) { reply = r; }),
              SyncHttp::Start::started);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.received().size() == 1; }));
    clock_.advance(59s);
    quorvel::test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(reply);
    clock_.advance(1s);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->errorCode, -1001);
    EXPECT_FALSE(reply->status);

    reply.reset();
    ASSERT_EQ(http_->send({"GET", server_.url("/silent"), {}, nullptr}, context_, [&](SyncReply r) { reply = r; }),
              SyncHttp::Start::started);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.received().size() == 2; }));
    EXPECT_EQ(context_.requests->size(), 1u);
    context_.cancel();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->errorCode, -999);
    EXPECT_EQ(context_.requests->size(), 0u);
}

} // namespace
} // namespace quorvel::sync::test
