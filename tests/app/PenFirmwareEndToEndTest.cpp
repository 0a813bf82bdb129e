// The information panel's firmware start, which nothing in the program reaches: with a firmware
// location set, the file from the loopback firmware server goes to the scripted pen, and only a whole
// 2xx answer does; a file left in the folder by an earlier run never does.
#include "PenInfoFixture.h"
#include "fakes/FakeFirmwareServer.h"
#include "fakes/FakeHttpServer.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "store/RegisteredPens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <mutex>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;

namespace {

const std::string kMac = "a1b2c3d4e5f6";
const QString kLocation = QStringLiteral("/ZR01_1.05.bin");

class PenInfoFirmwareTest : public test::PenInfoTest {
protected:
    void SetUp() override
    {
        PenInfoTest::SetUp();
        // After the application, which the base made.
        manager = std::make_unique<QNetworkAccessManager>();
        server = std::make_unique<fakes::FakeHttpServer>();
        firmwareServer = std::make_unique<fakes::FakeFirmwareServer>(*server);
        network = manager.get();
        firmwareBase = platform::ServiceConfiguration::withOverrides(
                           QStringLiteral(R"({"firmwareServerAddress": "%1"})").arg(firmwareServer->address()).toStdString())
                           .firmwareUpdateBaseURLString();
        views::registerPenInfoMaker(services());
        defaults.set("tavoPenDataDestination", QUrl::fromLocalFile(folder.path()).toString().toStdString());
        QFile stale(QDir(folder.path()).filePath(QStringLiteral("ZR01Temp.v")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("STALE FIRMWARE");
        ASSERT_TRUE(store::addMyPen(account, kMac, "Blue pen", true, "uuid-1"));
        platform::setTraceSink([this](std::string_view line) {
            std::lock_guard lock(traceMutex);
            traces.emplace_back(line);
        });
    }
    void TearDown() override
    {
        platform::setTraceSink(nullptr);
        PenInfoTest::TearDown();
        firmwareServer.reset();
        server.reset();
        manager.reset();
    }
    bool traced(std::string_view text)
    {
        std::lock_guard lock(traceMutex);
        return std::any_of(traces.begin(), traces.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    bool firmwareStartSent(const fakes::FakePen& pen) const
    {
        const auto requests = pen.receivedRequests();
        return std::any_of(requests.begin(), requests.end(), [](const pen::Bytes& request) {
            return !request.empty() && request[0] == static_cast<std::uint8_t>(pen::CMD::REQ1_FW_FILE);
        });
    }

    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<fakes::FakeHttpServer> server;
    std::unique_ptr<fakes::FakeFirmwareServer> firmwareServer;
    QTemporaryDir folder;
    std::mutex traceMutex;
    std::vector<std::string> traces;
};

QByteArray image()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(static_cast<char>((i * 7) % 251));
    return bytes;
}

} // namespace

TEST_F(PenInfoFirmwareTest, WithoutALocationThePressDoesNothing)
{
    auto& scripted = connectPen(kMac);
    showPanel(kMac).outlets().firmwareUpdateButton->click();
    EXPECT_TRUE(traced("fwServerLoc is empty"));
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_FALSE(firmwareStartSent(*scripted.pen));
}

TEST_F(PenInfoFirmwareTest, AWholeAnswerGoesToThePenByteForByte)
{
    auto& scripted = connectPen(kMac);
    const auto consumer = fakes::FakeFirmwareConsumer::install(*scripted.pen);
    const QByteArray bytes = image();
    firmwareServer->publish(kLocation, fakes::FakeHttpResponse(200, bytes));
    auto& panel = showPanel(kMac);
    panel.setFirmwareSource("ZR01", "1.05", kLocation.toStdString());
    panel.firmwareUpdateButtonAction();
    ASSERT_TRUE(settle([&] { return consumer->image().size() == static_cast<std::size_t>(bytes.size()); }));
    EXPECT_EQ(consumer->image(), pen::Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(consumer->checksumErrors(), 0u);
    EXPECT_TRUE(consumer->startCompressed());
    EXPECT_EQ(firmwareServer->requestsFor(kLocation), 1);
}

TEST_F(PenInfoFirmwareTest, AnythingButAWholeAnswerSendsNothing)
{
    const struct {
        const char* name;
        fakes::FakeHttpResponse response;
        std::string_view trace;
    } cases[] = {
        {"404", fakes::FakeHttpResponse(404, "not here"), "Firmware download"},
        {"empty", fakes::FakeHttpResponse(200, ""), "empty or incomplete"},
        {"cut", fakes::FakeHttpResponse(200, image(), 1000), "Firmware download"},
        {"silent", fakes::FakeHttpResponse::silent(), "timed out"},
    };
    auto& scripted = connectPen(kMac);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(traceMutex);
            traces.clear();
        }
        firmwareServer->publish(kLocation, c.response);
        auto& panel = showPanel(kMac);
        panel.setFirmwareSource("ZR01", "1.05", kLocation.toStdString());
        const qsizetype before = firmwareServer->requestsFor(kLocation);
        panel.firmwareUpdateButtonAction();
        ASSERT_TRUE(test::processEventsUntil([&] { return firmwareServer->requestsFor(kLocation) == before + 1; }));
        if (c.response.ending == fakes::FakeHttpResponse::Ending::noReply) {
            scheduler.advance(59s);
            QCoreApplication::processEvents();
            EXPECT_FALSE(traced(c.trace));
            scheduler.advance(1s);
        }
        ASSERT_TRUE(test::processEventsUntil([&] { return traced(c.trace); }));
        parsingQueue.waitUntilIdle();
        EXPECT_FALSE(firmwareStartSent(*scripted.pen));
    }
}
