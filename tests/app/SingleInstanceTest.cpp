/*
 * A SingleInstance claims a per-user folder. The first claim makes it primary and any later claim
 * on the same folder makes it secondary. The primary listens on a local socket in that folder and
 * reads one newline-ended line per connection. It answers "ok\n" or "error\n", or closes without
 * an answer when the line is too long or never ends. It passes each accepted request to its
 * handler. The fixture's send() plays a later start writing raw bytes, and forward() is the client
 * side tried when nobody listens.
 */
#include "app/SingleInstance.h"

#include "fakes/RunEventsUntil.h"
#include "gallery/WidgetTests.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::app;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorvel::test::widgetApplication();
        // Every request the primary accepts is appended to received, so the tests can check what
        // was handed on and in what order.
        primary.setRequestHandler([this](const InstanceRequest& request) { received.push_back(request); });
    }

    // Sends raw bytes as a later start would, and answers what came back before the line closed.
    QByteArray send(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(primary.socketPath());
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        QByteArray answer;
        // Reads while waiting, because the primary may answer and close at once. The final readAll
        // picks up anything still buffered after the disconnect.
        EXPECT_TRUE(quorvel::fakes::runEventsUntil(
            [&] {
                answer += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            }));
        return answer + socket.readAll();
    }

    QTemporaryDir root;
    // Members are built in declaration order, so root exists before folder and primary use its
    // path.
    QString folder = root.filePath(QStringLiteral("quorvel"));
    SingleInstance primary{folder};
    std::vector<InstanceRequest> received;
};

} // namespace

// The folder must grant group and others neither read nor write, and the socket must grant them no
// write.
TEST_F(SingleInstanceTest, TheFirstClaimsTheLaterIsSecondaryAndTheSocketIsTheUsersAlone)
{
    ASSERT_EQ(primary.claim(), SingleInstance::Role::primary);
    SingleInstance later(folder);
    EXPECT_EQ(later.claim(), SingleInstance::Role::secondary);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(primary.socketPath()).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(SingleInstanceTest, GoodRequestsAreAnsweredOkAndHandedOnBadOnesDropped)
{
    ASSERT_EQ(primary.claim(), SingleInstance::Role::primary);
    EXPECT_EQ(send("activate\n"), "ok\n");
    // Only the first line is taken. The received count of 2 below shows the trailing "activate"
    // was never handed on.
    EXPECT_EQ(send("open quorvel://login?code=abc&state=S\nactivate\n"), "ok\n");  // one request per connection
    EXPECT_EQ(send("open https://example.com\n"), "error\n");
    EXPECT_EQ(send("shutdown\n"), "error\n");
    // The prefix plus kMaxInstanceLineBytes characters exceeds the limit, so the connection is
    // closed with no answer at all.
    EXPECT_EQ(send("open quorvel://" + QByteArray(kMaxInstanceLineBytes, 'a') + "\n"), "");  // too long: cut off
    EXPECT_EQ(send(QByteArray(3 * kMaxInstanceLineBytes, 'a')), "");                          // no line at all
    ASSERT_EQ(received.size(), 2u);
    // The request produced by "activate" compares equal to a default-built InstanceRequest.
    EXPECT_EQ(received[0], InstanceRequest{});
    EXPECT_EQ(received[1], (InstanceRequest{InstanceRequest::Kind::open, "quorvel://login?code=abc&state=S"}));
}

// Files left at the socket and lock paths by an earlier start must not block anything. With nobody
// listening, forward() returns false once its 200 ms deadline passes. A claim then still becomes
// primary and answers.
TEST_F(SingleInstanceTest, ASocketAndLockLeftByADeadStartAreNoHindranceAndWithoutAnAnswerForwardingFails)
{
    QDir().mkpath(folder);
    for (const char* left : {"/instance.sock", "/instance.lock"}) {
        QFile stale(folder + QLatin1String(left));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("4242\nquorvel\nsomehost\n");
    }
    // Nobody listens yet: the later start gives up at its deadline.
    EXPECT_FALSE(SingleInstance::forward(folder, InstanceRequest{}, std::chrono::milliseconds(200)));

    ASSERT_EQ(primary.claim(), SingleInstance::Role::primary);
    EXPECT_EQ(send("activate\n"), "ok\n");
}
