/*
 * Runs a real ExtensionHelper WebSocket server on a loopback port the system picks, and talks to
 * it as the browser extension would. It does so through TestClient, raw TCP sockets, and a
 * blocking raw client on another thread. Tests check what the client receives, what lands on the
 * system clipboard, which connect and disconnect notifications are posted, the alerts handed to
 * ModalAlerts and, in some tests, the trace lines. Besides the success path, they cover origin and
 * path checks, the message size cap, the session cap, the in-flight cap per session, repeated
 * starts and a port held by another socket.
 */
#include "bridge/ExtensionHelper.h"

#include "BridgeTestSupport.h"
#include "ModalAlerts.h"
#include "TestClient.h"
#include "fakes/RawWebSocketClient.h"
#include "fakes/TraceCapture.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "shell/window/AlertBox.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <future>

using namespace quorvel;
using namespace quorvel::bridge;
using bridge::fixture::TestClient;
using quorvel::test::processEventsUntil;
using nlohmann::json;

namespace {

constexpr const char* successReply = R"({"cmd":"generateClipboard","result":true,"message":"Success"})";
// The WebSocket close code that tests here expect when the helper is over its session or in-flight
// limits.
constexpr int tryAgainLater = 1013;

// Runs blocking client code on a thread of its own while this thread serves the bridge.
template <typename Work>
auto onClientThread(Work work)
{
    // The bridge answers only while this thread processes events, so blocking client calls run
    // elsewhere. The future is polled without waiting and read once it is ready.
    auto result = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(processEventsUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

class ExtensionHelperTest : public testing::Test {
protected:
    // The clipboard gets a known text first, so a test can tell whether the bridge touched it.
    // Port 0 lets the system choose, and the chosen port is read back once listening starts.
    void SetUp() override
    {
        ::quorvel::test::widgetApplication();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        helper.startWebSocketServer(0);
        ASSERT_TRUE(processEventsUntil([this] { return helper.isListening(); }));
        port = helper.serverPort();
    }

    static QStringList clipboardFormats() { return QGuiApplication::clipboard()->mimeData()->formats(); }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    platform::NotificationCenter center;
    int connectedPosts = 0;
    int disconnectedPosts = 0;
    // Counts the posts under each name as they stand, for the fixture's lifetime.
    platform::ScopedObserver connectedObserver{center, "OmbrithClientConnected", [this](auto&) { ++connectedPosts; }};
    platform::ScopedObserver disconnectedObserver{center, "OmbrithClientDisonnected", [this](auto&) { ++disconnectedPosts; }};
    std::shared_ptr<fixture::ModalAlerts> alerts = std::make_shared<fixture::ModalAlerts>();
    // Declared after the center and alerts it is given, so both exist when it is built and are
    // destroyed after it.
    ExtensionHelper helper{center, *alerts};
    quint16 port = 0;
};

} // namespace

TEST_F(ExtensionHelperTest, PutsThePageOnTheClipboardAndAnswersTheExtension)
{
    TestClient client;
    ASSERT_TRUE(client.open(port));
    // Opening alone posts one connected notification.
    EXPECT_EQ(connectedPosts, 1);

    const QByteArray sentPng = fixture::encodedImage({37, 23}, "PNG");
    client.send(fixture::validCommand(sentPng.toBase64().toStdString(), "recognised 글"));
    ASSERT_TRUE(client.waitForReplies(1));
    EXPECT_EQ(client.received, QStringList{successReply});

    // The clipboard holds exactly these two formats: the PNG byte for byte as sent, and the text.
    EXPECT_EQ(clipboardFormats(), (QStringList{"image/png", "text/plain"}));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), sentPng);
    EXPECT_EQ(clipboardText(), QStringLiteral("recognised 글"));
    EXPECT_TRUE(alerts->shown.isEmpty());
}

TEST_F(ExtensionHelperTest, ACommandThatDoesNotDecodeLeavesTheClipboardAndRaisesOneAlert)
{
    // Each change breaks decoding in its own way. For each, the reply is false with an Error
    // prefix, the clipboard keeps its earlier text, and exactly one alert is raised, which is
    // cleared before the next case.
    const std::pair<const char*, std::function<void(json&)>> cases[] = {
        {"no backgroundRect", [](json& m) { m.erase("backgroundRect"); }},
        {"no ksfPageData", [](json& m) { m.erase("ksfPageData"); }},
        {"stroke without dots", [](json& m) { m["ksfPageData"]["strokes"][0].erase("dots"); }},
        {"section 3.5", [](json& m) { m["ksfPageData"]["section"] = 3.5; }},
        {"thickness 1e39", [](json& m) { m["ksfPageData"]["strokes"][0]["thickness"] = 1e39; }},
    };
    TestClient client;
    ASSERT_TRUE(client.open(port));
    for (const auto& [name, change] : cases) {
        json message = fixture::validCommand();
        change(message);
        client.received.clear();
        client.send(message);
        ASSERT_TRUE(client.waitForReplies(1)) << name;
        const json reply = json::parse(client.received.front().toStdString());
        EXPECT_EQ(reply["cmd"], "generateClipboard") << name;
        EXPECT_EQ(reply["result"], false) << name;
        EXPECT_TRUE(reply["message"].get<std::string>().starts_with("Error: ")) << name;
        EXPECT_EQ(clipboardFormats(), QStringList{"text/plain"}) << name;
        EXPECT_EQ(clipboardText(), QStringLiteral("before")) << name;
        ASSERT_EQ(alerts->shown.size(), 1) << name;
        EXPECT_TRUE(alerts->shown.front().startsWith(QStringLiteral("[JSON PARSING ERROR]\n"))) << name;
        alerts->shown.clear();
    }
}

TEST_F(ExtensionHelperTest, IgnoresEverythingButTheCommand)
{
    TestClient client;
    ASSERT_TRUE(client.open(port));
    // None of these is a generateClipboard text, and the binary message is ignored even though it
    // holds a valid command. So the failing command sent last is the only one that is answered.
    for (const char* text : {R"("generateClipboard")", "[1]", R"({"cmd":1})", R"({"cmd":"GenerateClipboard"})", "{not json"})
        client.send(QString::fromLatin1(text));
    client.socket().sendBinaryMessage(QByteArray::fromStdString(fixture::validCommand().dump()));

    // A failing command behind them: its reply is the first and only one the client hears.
    json failing = fixture::validCommand();
    failing.erase("ksfPageData");
    client.send(failing);
    ASSERT_TRUE(client.waitForReplies(1));
    EXPECT_EQ(client.received.size(), 1);
    EXPECT_TRUE(client.received.front().contains(QStringLiteral("\"result\":false")));
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
}

TEST_F(ExtensionHelperTest, RefusesWebPagesAndOtherPathsAtTheDoor)
{
    // Web page origins and the null origin are refused at the handshake, and no connected
    // notification is posted.
    for (const char* origin : {"https://example.com", "http://127.0.0.1:8000", "file://", "null"}) {
        TestClient page{QString::fromLatin1(origin)};
        EXPECT_FALSE(page.open(port)) << origin;
    }
    EXPECT_EQ(connectedPosts, 0);

    TestClient otherPath;
    // A path other than the root is closed with the policy-violation code, again without a
    // connected post.
    otherPath.open(port, QStringLiteral("/x"));
    ASSERT_TRUE(otherPath.waitUntilClosed());
    EXPECT_EQ(otherPath.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(connectedPosts, 0);

    // Both an empty origin and an extension origin are accepted, giving two connected posts.
    for (const char* origin : {"", "moz-extension://4b2f-9a3c"}) {
        TestClient allowed{QString::fromLatin1(origin)};
        EXPECT_TRUE(allowed.open(port)) << origin;
    }
    EXPECT_EQ(connectedPosts, 2);

    // Every listening address must be loopback. IPv6 is only tried when the helper listens on ::1.
    ASSERT_FALSE(helper.listeningAddresses().isEmpty());
    for (const QHostAddress& address : helper.listeningAddresses())
        EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();
    if (helper.listeningAddresses().contains(QHostAddress(QHostAddress::LocalHostIPv6))) {
        TestClient overIpv6;
        EXPECT_TRUE(overIpv6.open(port, QStringLiteral("/"), QStringLiteral("[::1]")));
    }
}

// A sender that announces a frame one byte over the limit is closed for it before the bridge reads
// the frame: a few bytes on the wire show the limit that a whole 32 MiB message would.
TEST_F(ExtensionHelperTest, AMessageOverTheLimitClosesOnlyItsSender)
{
    QTcpSocket flooder;
    TestClient other;
    flooder.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(processEventsUntil([&] { return flooder.state() == QAbstractSocket::ConnectedState; }));
    // The handshake is written by hand, so the test controls every byte of the frame that follows.
    // A 101 answer means the upgrade is done.
    flooder.write(QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: ")
                  + TestClient::extensionOrigin + "\r\n\r\n");
    QByteArray heard;
    ASSERT_TRUE(processEventsUntil([&] {
        heard += flooder.readAll();
        return heard.contains("\r\n\r\n");
    }));
    ASSERT_TRUE(heard.startsWith("HTTP/1.1 101")) << heard.toStdString();
    // A second client opens before the oversized frame, to show that it keeps being served
    // afterwards.
    ASSERT_TRUE(other.open(port));

    // A masked text frame with a 64-bit length of the limit plus one, and the start of its payload.
    QByteArray frame("\x81\xFF", 2);
    const quint64 length = ExtensionHelper::maxMessageBytes + 1;
    // The eight length bytes go in most significant first. Then come four mask bytes and 64
    // payload bytes, far short of the length announced.
    for (int shift = 56; shift >= 0; shift -= 8)
        frame.append(char(length >> shift));
    frame.append("\x01\x02\x03\x04", 4).append(64, 'a');
    flooder.write(frame);
    heard = flooder.readAll();
    // Waits until the four bytes of a close frame arrive or the socket drops.
    ASSERT_TRUE(processEventsUntil([&] {
        heard += flooder.readAll();
        return heard.size() >= 4 || flooder.state() == QAbstractSocket::UnconnectedState;
    }));
    // The close frame: opcode 8, then the status code 1009 (too much data).
    ASSERT_GE(heard.size(), 4) << heard.toHex().toStdString();
    EXPECT_EQ(quint8(heard[0]), 0x88);
    EXPECT_EQ((quint8(heard[2]) << 8) | quint8(heard[3]), int(QWebSocketProtocol::CloseCodeTooMuchData));

    other.send(fixture::validCommand());
    ASSERT_TRUE(other.waitForReplies(1));
    EXPECT_EQ(other.received, QStringList{successReply});
}

TEST_F(ExtensionHelperTest, AnswersTheSenderAndFollowsWhoIsConnected)
{
    TestClient a;
    TestClient b;
    ASSERT_TRUE(a.open(port));
    ASSERT_TRUE(b.open(port));
    EXPECT_EQ(connectedPosts, 2);

    a.send(fixture::validCommand());
    ASSERT_TRUE(a.waitForReplies(1));
    b.send(fixture::validCommand());
    ASSERT_TRUE(b.waitForReplies(1));
    EXPECT_EQ(a.received.size(), 1); // A's reply went to A alone
    EXPECT_EQ(b.received.size(), 1);

    a.close();
    // Closing A leaves one socket child, and no disconnected post goes out while B remains. Here
    // the post comes once B, the last client, leaves.
    ASSERT_TRUE(processEventsUntil([&] { return helper.findChildren<QWebSocket*>().size() == 1; }));
    EXPECT_EQ(disconnectedPosts, 0);
    b.send(fixture::validCommand());
    ASSERT_TRUE(b.waitForReplies(2));
    EXPECT_EQ(b.received.last(), QString::fromLatin1(successReply));

    b.close();
    ASSERT_TRUE(processEventsUntil([&] { return disconnectedPosts == 1; }));
}

TEST_F(ExtensionHelperTest, DropsTheReplyOfASenderThatLeft)
{
    fakes::TraceCapture traces;
    // 999 names a session that never connected. The command still reaches the clipboard, but its
    // reply is dropped with a trace.
    constexpr ExtensionHelper::SessionId gone = 999;
    helper.parseJsonStringDataFromClient(gone, QByteArray::fromStdString(fixture::validCommand().dump()));
    ASSERT_TRUE(processEventsUntil([&] { return traces.contains("client 999 is gone, reply dropped"); }));
    EXPECT_EQ(clipboardFormats(), (QStringList{"image/png", "text/plain"}));
}

TEST_F(ExtensionHelperTest, StartingAgainKeepsTheOneListener)
{
    // Starting again while listening keeps the listener from SetUp: the port is unchanged and
    // clients still connect.
    helper.startWebSocketServer(0);
    helper.startWebSocketServer(0);
    // Both starts run on the main thread before anything posted after them.
    bool startsRan = false;
    platform::postToMain([&] { startsRan = true; });
    ASSERT_TRUE(processEventsUntil([&] { return startsRan; }));
    EXPECT_EQ(helper.serverPort(), port);
    TestClient client;
    EXPECT_TRUE(client.open(port));
}

// Another server holds the port, so the start fails with a trace and the helper does not listen.
// Once the port is freed, a new start listens on that same port.
TEST(ExtensionHelperStart, TracesAPortHeldElsewhereAndTriesAgainLater)
{
    ::quorvel::test::widgetApplication();
    fakes::TraceCapture traces;
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    const quint16 port = holder.serverPort();

    platform::NotificationCenter center;
    fixture::ModalAlerts alerts;
    ExtensionHelper helper{center, alerts};
    helper.startWebSocketServer(port);
    ASSERT_TRUE(processEventsUntil([&] { return traces.contains("cannot listen on 127.0.0.1"); }));
    EXPECT_FALSE(helper.isListening());

    holder.close();
    helper.startWebSocketServer(port);
    ASSERT_TRUE(processEventsUntil([&] { return helper.isListening(); }));
    EXPECT_EQ(helper.serverPort(), port);
}

TEST_F(ExtensionHelperTest, ABurstOfBadCommandsGetsEveryReplyButOneAlert)
{
    // The image is 3000 'A's and the text holds markup. Without backgroundRect, every copy fails
    // decoding.
    json message = fixture::validCommand(std::string(3000, 'A'), "<b>x</b>");
    message.erase("backgroundRect");
    TestClient client;
    ASSERT_TRUE(client.open(port));
    // The user reads the alert while the burst goes on, and closes it once every reply is out.
    alerts->closeWhen = [&] { return client.received.size() >= 10; };
    for (int i = 0; i < 10; ++i)
        client.send(message);
    ASSERT_TRUE(client.waitForReplies(10));
    for (const QString& reply : client.received)
        EXPECT_TRUE(reply.contains(QStringLiteral("\"result\":false")));
    // Ten failures give ten false replies but only one alert, because that alert stays open while
    // the failures arrive.
    ASSERT_EQ(alerts->shown.size(), 1);

    // What the user sees: plain text, the received text cut within the alert's length and marked.
    const QString alert = alerts->shown.front();
    EXPECT_LE(alert.size(), shell::kMaximumAlertTextLength);
    const QString received = alert.mid(alert.indexOf(QStringLiteral("ReceivedData:\n")) + 14).remove(QChar(0x200B));
    EXPECT_TRUE(received.endsWith(QStringLiteral("…")));
    EXPECT_LE(received.chopped(1).toUtf8().size(), 2048);
    EXPECT_TRUE(QString::fromStdString(message.dump()).startsWith(received.chopped(1)));
    // Builds the box as it would be shown, to confirm that the informative label is plain text and
    // shows the markup literally.
    std::unique_ptr<QMessageBox> box(shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), alert, {}));
    const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(informative);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_TRUE(informative->text().contains(QStringLiteral("<b>x</b>")));

    // Once it is closed, the next failure raises one again.
    client.send(message);
    ASSERT_TRUE(client.waitForReplies(11));
    EXPECT_EQ(alerts->shown.size(), 2);
}

TEST_F(ExtensionHelperTest, TracesNeverCarryTheMessagesText)
{
    fakes::TraceCapture traces;
    const std::string image = fixture::base64Image({9, 9});
    TestClient client;
    ASSERT_TRUE(client.open(port));
    // The messages are a valid command, one whose numeric noteUUID fails decoding, and text that
    // is not JSON. Only the first two are answered. No trace line may hold the note text or the
    // start of the image's Base64.
    client.send(fixture::validCommand(image, "secret-note-text"));
    json failing = fixture::validCommand(image, "secret-note-text");
    failing["ksfPageData"]["noteUUID"] = 7;
    client.send(failing);
    client.send(QStringLiteral("secret-not-json"));
    ASSERT_TRUE(client.waitForReplies(2));

    ASSERT_FALSE(traces.lines().empty());
    for (const std::string& line : traces.lines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(image.substr(0, 16)), std::string::npos) << line;
    }
}

TEST_F(ExtensionHelperTest, RefusesTheConnectionPastTheLimitWithTryAgainLater)
{
    std::vector<std::unique_ptr<TestClient>> clients;
    // Fills every session slot. The next handshake runs on another thread with a raw client and
    // gets close code 1013 instead of a session, with no extra connected post.
    for (std::size_t i = 0; i < ExtensionHelper::maxSessions; ++i) {
        clients.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(clients.back()->open(port)) << i;
    }
    const int refusedCode = onClientThread([port = port] {
        test::RawWebSocketClient refused;
        return refused.open(port) ? refused.waitForClose() : 0;
    });
    EXPECT_EQ(refusedCode, tryAgainLater);
    EXPECT_EQ(connectedPosts, int(ExtensionHelper::maxSessions));

    // The first ones are still served, and once one leaves another comes in.
    clients.front()->send(fixture::validCommand());
    ASSERT_TRUE(clients.front()->waitForReplies(1));
    clients.front()->close();
    // Waits until the server has dropped the closed socket, which frees one slot.
    ASSERT_TRUE(processEventsUntil(
        [&] { return helper.findChildren<QWebSocket*>().size() == qsizetype(ExtensionHelper::maxSessions) - 1; }));
    TestClient next;
    ASSERT_TRUE(next.open(port));
    next.send(fixture::validCommand());
    ASSERT_TRUE(next.waitForReplies(1));
    EXPECT_EQ(next.received, QStringList{successReply});
}

TEST_F(ExtensionHelperTest, ClosesASessionThatSendsPastItsMessagesInFlight)
{
    // More messages than one session may have in flight, read by the bridge in one go.
    const std::string message = fixture::validCommand().dump();
    // All the messages go out in one write, so the bridge reads them together. The flooder counts
    // replies until a read fails, then takes the close code; at most the in-flight limit is
    // answered before 1013 closes the session.
    const auto [replies, closeCode] = onClientThread([port = port, &message] {
        test::RawWebSocketClient flooder;
        if (!flooder.open(port))
            return std::pair(0, 0);
        flooder.sendTexts(std::vector<std::string_view>(ExtensionHelper::maxMessagesInFlightPerSession + 1, message));
        int replies = 0;
        while (flooder.readText())
            ++replies;
        return std::pair(replies, flooder.waitForClose());
    });
    EXPECT_EQ(closeCode, tryAgainLater);
    EXPECT_LE(replies, ExtensionHelper::maxMessagesInFlightPerSession);

    TestClient other;
    ASSERT_TRUE(other.open(port));
    other.send(fixture::validCommand());
    ASSERT_TRUE(other.waitForReplies(1));
    EXPECT_EQ(other.received, QStringList{successReply});
}
