// A signed-in account's live strokes up to the ink store: the main view on its virtual clock with the
// program's quick-access panel and live-stroke handler, the scripted pen behind the scripted radio,
// the synchronisation engine on the main view's tick, every service faked on loopback, the database
// and the XDG folders on temp files, the login entry in an in-memory credential store.
#include "app/ProgramMainView.h"
#include "bridge/LiveStrokeHandler.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakeAccountService.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeInkStore.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/FakeVolumes.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "fakes/RunEventsUntil.h"
#include "fakes/TraceCapture.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/PeripheralHelper.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/StoreTestSupport.h"
#include "store/db/DefaultDatabase.h"
#include "sync/InkServerRecords.h"
#include "sync/InkStoreDotEntry.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"
#include "sync/core/StrictJson.h"

#include "app/MainViewFixture.h"
#include "app/StorePenRecords.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::pen::ble;
using namespace std::chrono_literals;
namespace packets = quorvel::fakes::packets;
namespace keys = quorvel::shell::defaultsKey;

namespace {
// The signed-in account. kMac is the pen's address as the hub and store key it, and kUuid is the
// radio's name for the same device.
const std::string kAccount = "lee@example.com";
const std::string kMac = "a1b2c3d4e5f6";
const std::string kUuid = "A1:B2:C3:D4:E5:F6";
// The pen's notification characteristic; every reply of the fake pen reaches the program through
// it.
const CharacteristicRef kNotify{PEN_SERVICE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID};
// The handle the fake ink store hands out, so uploads are POSTed to /inkstore/v1/handle/31/data.
constexpr std::int64_t kHandle = 31;

class SyncEndToEnd : public ::testing::Test {
protected:
    // The XDG variables point into the temp folder before the database is configured, so nothing
    // touches real user folders. The trace is cleared so later checks see only the test's lines.
    // Sign-in is stored before the engine is built, and every service host is aimed at the one
    // loopback server. The engine runs on the main view's scheduler, notifications and defaults.
    // The pen is registered to the account, left unlocked and wired to the device in both
    // directions.
    void SetUp() override
    {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, (folder.path() / variable).string().c_str());
        ASSERT_FALSE(store::configureDatabase(folder.path() / "default.realm", defaults));
        trace.clear();  // the test's own lines
        accountService.addClient("g-client", "g-secret");
        accountService.refreshTokenClient = "g-client";
        inkStore.currentToken = [this] { return accountService.accessToken; };
        signIn();
        const std::string address = server.address().toStdString();
        // JSON built by concatenation: the two client fields, then each of the six hosts set to
        // the server's address, and the closing brace added at the next step.
        std::string overrides = R"({"googleClientID": "g-client", "googleClientSecret": "g-secret")";
        for (const char* host : {"accountServiceAddress", "inkStoreAddress", "fileStorageAddress", "commonStorageAddress",
                                 "noteServerAddress", "firmwareServerAddress"})
            overrides += std::string(", \"") + host + "\": \"" + address + "\"";
        configuration = fakes::loopbackConfiguration(overrides + "}");
        engine = std::make_unique<sync::SynchronizeURLSessionTaskHelper>(sync::SynchronizeURLSessionTaskHelper::Services{
            network, *configuration, f.scheduler, f.scheduler, f.notifications, defaults, loginData(), [] {}, {}});
        f.synchronizerInUse = engine.get();
        // Records each phase number a run reaches, which runEnded and the tests read.
        engine->setPhaseHook([this](sync::InkServerSynchronizePhase phase) { phases.push_back(sync::number(phase)); });

        store::addMyPen(kAccount, kMac, "Zor Pen", false, kUuid);
        f.penRecords = &records;
        fakes::FakePenLock::install(*pen, {.locked = false});
        // The pen is captured by shared_ptr here, and the pen's notify lambda holds the device, so
        // TearDown must clear this sink.
        device->setWriteSink([pen = pen](const std::vector<std::uint8_t>& bytes) { pen->receiveBytes(bytes); });
        f.makeQuickAccessPanel = app::quickAccessPanelMaker(
            {f.notifications, f.defaults, f.scheduler, *f.hub, mounts, volumes, bridge, nullptr, nullptr, nullptr, nullptr,
             nullptr},
            [this] {
                // Each quick-access panel gets its own live-stroke handler that writes to the
                // database store and asks the hub for calibration mode.
                return std::make_shared<bridge::LiveStrokeHandler>(bridge::LiveStrokeHandler::Services{
                    f.scheduler, database, nullptr, [hub = f.hub] { return hub->isCalibrationMode(); }});
            });
    }
    // The view's timers stop and the engine is destroyed before the database queue is drained, so
    // no tick or run starts while the fixture's members are going away.
    void TearDown() override
    {
        device->setWriteSink(nullptr);  // the device and the pen hold each other
        if (f.view)
            f.view->removeTimers();
        engine.reset();
        store::realmDBQueue().waitUntilIdle();
    }

    // Built fresh on each call from the shared defaults and the fixture's in-memory credential
    // store.
    account::GoogleLoginDataFunction loginData() const { return {defaults, f.credentials}; }
    // Saves a Google sign-in holding the fake account service's tokens, which the engine later
    // reads through loginData().
    void signIn()
    {
        account::GoogleAccountData entry;
        entry.email = kAccount;
        entry.accessToken = accountService.accessToken.toStdString();
        entry.refreshToken = accountService.refreshToken.toStdString();
        entry.tokenType = "Bearer";
        ASSERT_TRUE(loginData().saveSignIn(entry, shell::TessamLoginType::Google));
    }

    // Runs the main thread's events and lets the pen's queues and the database drain until the
    // condition holds; the deadline only bounds a failing test.
    template <typename Condition>
    bool settle(Condition condition)
    {
        return fakes::runEventsUntil(
            [&] {
                if (const auto link = f.hub->penForMacAddress(kMac)) {
                    const auto transport = std::dynamic_pointer_cast<PeripheralHelper>(link->transport);
                    transport->writeQueue().waitUntilIdle();
                    transport->parsingQueue().waitUntilIdle();
                }
                store::realmDBQueue().waitUntilIdle();
                QCoreApplication::processEvents();
                return condition();
            });
    }
    void connectPen()
    {
        // Advertise, and wait until the scan stops. Then connect the radio, wait for the hub to
        // know the pen, expose its GATT service, and let one virtual second pass. After that, wait
        // until the coordinator is no longer trying to connect, and mark the pen connected in the
        // store.
        f.advertisePen(kUuid, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x00, 0x34, 0x12, 0x05, 0x07});
        ASSERT_TRUE(settle([&] { return f.radio->calls().back().call == fake::FakeCentral::Call::stopScan; }));
        f.radio->connectPeripheral(device);
        ASSERT_TRUE(settle([&] { return f.hub->penForMacAddress(kMac).has_value(); }));
        device->connectAsPen(PEN_SERVICE_UUID, PEN_CHARACTERISTICS_WRITE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID);
        f.scheduler.advance(1s);
        ASSERT_TRUE(settle([&] { return !f.view->coordinator().coordinator().connectingTryMac(); }));
        store::setPenConnected(kMac, kAccount);
    }
    // Two strokes on each of six pages, within the tick's ten seconds.
    void writeTwelveStrokes()
    {
        for (std::uint32_t page = 1; page <= 6; ++page) {
            for (std::uint16_t stroke = 0; stroke < 2; ++stroke) {
                // The two strokes on a page start at x = 100 and x = 110, so their dots differ.
                const std::uint16_t x = 100 + 10 * stroke;
                pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, page),
                                      packets::dot(5, 100, x, 10), packets::dot(7, 120, x + 1, 11),
                                      packets::dot(7, 140, x + 3, 12)});
                f.scheduler.advance(200ms);
                const std::size_t before = strokes().size();
                pen->sendUnsolicited({packets::penUp()});
                // A stroke is stored only on pen-up, so each pen-up must add exactly one row
                // before the next stroke starts.
                ASSERT_TRUE(settle([&] { return strokes().size() == before + 1; })) << page << " " << stroke;
                f.scheduler.advance(100ms);
            }
        }
    }
    // Sorted by dataNumber, the order the uploads are compared in, after pending database writes
    // have finished.
    std::vector<store::ExtensionStrokeData> strokes()
    {
        store::realmDBQueue().waitUntilIdle();
        return store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).sorted("dataNumber").list();
    }
    std::size_t unsynchronized()
    {
        std::size_t count = 0;
        for (const auto& stroke : strokes())
            count += stroke.isSynchronized ? 0 : 1;
        return count;
    }
    QList<fakes::FakeHttpRequest> uploads() const
    {
        return server.received("POST", "/inkstore/v1/handle/" + QByteArray::number(kHandle) + "/data");
    }
    // The items of an upload body, and each item's page record.
    static std::vector<sync::InkServerData> pagesOf(const fakes::FakeHttpRequest& upload)
    {
        std::vector<sync::InkServerData> pages;
        const auto items = nlohmann::json::parse(upload.body.toStdString());
        for (const auto& item : items) {
            const QByteArray data = QByteArray::fromBase64(QByteArray::fromStdString(item.at("data").get<std::string>()));
            auto page = sync::decodeJson<sync::InkServerData>(std::string_view(data.constData(), std::size_t(data.size())));
            EXPECT_TRUE(page);
            if (page)
                pages.push_back(std::move(*page));
        }
        return pages;
    }
    // The main view opens: its handle check makes the handle, and its tick's first run finds nothing.
    void openMainView()
    {
        f.show();
        ASSERT_TRUE(settle([&] { return store::isUserHandleDataExist(kAccount); }));
        ASSERT_TRUE(settle([&] { return runEnded(); }));
        ASSERT_EQ(storedState(), "finished");
        ASSERT_NO_FATAL_FAILURE(connectPen());
        phases.clear();
    }
    // A run counts as ended once the last recorded phase number is 6.
    bool runEnded() const { return !phases.empty() && phases.back() == 6; }
    // The failure the error sink kept, as its kind and code.
    std::pair<std::string, std::int64_t> storedFailure() const
    {
        const auto record = platform::valueAs<std::vector<std::uint8_t>>(f.defaults.value(keys::inkServerSynchronize_FailReaseon));
        if (!record)
            return {};
        const auto failure = nlohmann::json::parse(record->begin(), record->end());
        return {failure.at("errorType").get<std::string>(), failure.at("errorCode").get<std::int64_t>()};
    }
    std::optional<std::string> storedState() const { return f.defaults.stringForKey(keys::inkServerSynchronizeState); }
    std::optional<platform::Timestamp> storedDate(std::string_view key) const { return f.defaults.dateForKey(key); }

    // Declared first, so the temp folder is built before, and destroyed after, everything that
    // writes into it.
    store::test::TempDir folder;
    fakes::DefaultDatabaseScope databaseScope;
    app::testing::MainViewFixture f{kAccount};
    // The view's settings are the database's and the engine's too, where it keeps its state.
    const std::shared_ptr<platform::UserDefaults> defaults{std::shared_ptr<void>{}, &f.defaults};
    fakes::FakeHttpServer server;
    fakes::FakeAccountService accountService{server};
    fakes::FakeInkStore inkStore{server, kHandle};
    std::optional<platform::ServiceConfiguration> configuration;
    QNetworkAccessManager network;
    std::unique_ptr<sync::SynchronizeURLSessionTaskHelper> engine;
    std::vector<int> phases;
    fakes::TraceCapture trace;
    app::StorePenRecords records;
    bridge::DatabaseLiveStrokeStore database;
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    std::shared_ptr<fake::FakePeripheral> device = std::make_shared<fake::FakePeripheral>(kUuid, "Zor Pen");
    // Whatever the fake pen sends goes out as a notification on kNotify of the device.
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::behind(
        [device = device](const pen::Bytes& notification) { device->notify(kNotify, notification); },
        {.macAddress = kMac});
};
} // namespace

// One tick uploads the twelve strokes as six page records split 5 + 1 across two requests. Nothing
// is marked while the first answer is held, and every stroke is marked after the second is
// accepted. The dots sent must equal the stored dots encoded again. The trace must log the success
// and none of the token values or auth field names.
TEST_F(SyncEndToEnd, TheNextTickSendsTwelveStrokesInTwoRequestsAndMarksThemOnlyOnceAccepted)
{
    ASSERT_NO_FATAL_FAILURE(openMainView());
    EXPECT_EQ(inkStore.handlesCreated(), 1);
    ASSERT_NO_FATAL_FAILURE(writeTwelveStrokes());
    ASSERT_EQ(unsynchronized(), 12u);

    // Matching requests are kept unanswered until release(), which lets the test look at the run
    // in the middle.
    server.hold("POST", "/inkstore/v1/handle/" + QByteArray::number(kHandle) + "/data");
    f.scheduler.advance(10s);
    ASSERT_TRUE(settle([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(storedState(), "running");
    EXPECT_EQ(unsynchronized(), 12u);
    server.release();
    ASSERT_TRUE(settle([&] { return server.heldCount() == 1; }));
    // Taken before the last release. The success date must equal it, so the virtual clock must not
    // move while the run finishes.
    const platform::Timestamp finishedAt = f.scheduler.now();
    server.release();
    ASSERT_TRUE(settle([&] { return runEnded(); }));

    EXPECT_EQ(storedState(), "finished");
    EXPECT_EQ(unsynchronized(), 0u);
    EXPECT_EQ(storedDate(keys::lastSynchronizedDate_Success), finishedAt);
    const auto requests = uploads();
    ASSERT_EQ(requests.size(), 2);
    const auto first = pagesOf(requests[0]);
    const auto second = pagesOf(requests[1]);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 1u);
    std::vector<sync::Stroke> sent;
    for (const auto* pages : {&first, &second}) {
        for (const auto& page : *pages)
            sent.insert(sent.end(), page.page.strokes.begin(), page.page.strokes.end());
    }
    EXPECT_EQ(second[0].page.pageNumber, 6);
    const auto stored = strokes();
    ASSERT_EQ(sent.size(), stored.size());
    // Matched by index, so the strokes in the uploads must be in the same order as dataNumber.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::vector<std::uint8_t> dots;
        sync::appendInkStoreDotEntries(stored[i].dotInfo, dots);
        const QByteArray sentDots = QByteArray::fromBase64(QByteArray::fromStdString(sent[i].dots));
        EXPECT_EQ(std::vector<std::uint8_t>(sentDots.begin(), sentDots.end()), dots) << i;
    }
    const std::string traced = trace.text();
    EXPECT_NE(traced.find("Successfully send userStrokeData"), std::string::npos);
    for (const char* secret : {"T0ken", "Bearer", "Basic", "grant_type", "accessToken", "refreshToken"})
        EXPECT_EQ(traced.find(secret), std::string::npos) << secret;
}

// Page 6's record is refused with 500. Its two strokes stay unsynchronized while the other ten are
// marked. The state becomes "error" and the failure date is set, while the success date is kept.
// The next tick, with 201 answered, sends one request holding only page 6's two strokes, and
// everything ends marked.
TEST_F(SyncEndToEnd, ARefusedPageStaysForTheNextTickWhichSendsOnlyItsTwoStrokes)
{
    ASSERT_NO_FATAL_FAILURE(openMainView());
    ASSERT_NO_FATAL_FAILURE(writeTwelveStrokes());
    const auto successBefore = storedDate(keys::lastSynchronizedDate_Success);
    // The fake ink store answers the item whose note tag is given with this status, here the
    // record for page 6.
    inkStore.answerTag("3_27_600_6", 500);
    f.scheduler.advance(10s);
    ASSERT_TRUE(settle([&] { return runEnded(); }));

    EXPECT_EQ(unsynchronized(), 2u);
    for (const auto& stroke : strokes())
        EXPECT_EQ(stroke.isSynchronized, stroke.noteInfo != "3_27_600_6") << stroke.noteInfo;
    EXPECT_EQ(storedState(), "error");
    EXPECT_EQ(storedDate(keys::lastSynchronizedDate_Fail), f.scheduler.now());
    EXPECT_EQ(storedDate(keys::lastSynchronizedDate_Success), successBefore);
    EXPECT_EQ(storedFailure(), std::make_pair(std::string("httpResponseError"), std::int64_t{500}));
    // Two requests: page 6's record was tried in the first tick, not skipped.
    ASSERT_EQ(uploads().size(), 2);

    inkStore.answerTag("3_27_600_6", 201);
    phases.clear();
    f.scheduler.advance(10s);
    ASSERT_TRUE(settle([&] { return runEnded(); }));
    EXPECT_EQ(storedState(), "finished");
    const auto requests = uploads();
    ASSERT_EQ(requests.size(), 3);
    const auto resent = pagesOf(requests[2]);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].page.pageNumber, 6);
    EXPECT_EQ(resent[0].page.strokes.size(), 2u);
    EXPECT_EQ(unsynchronized(), 0u);
}
