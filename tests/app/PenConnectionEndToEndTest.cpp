// A registered pen from its advertisement to its lost connection, and its live strokes into the
// database: the main view with its coordinator and the program's quick-access panel, the central and
// the pen's transport on the scripted radio, a scripted pen behind the radio's device, the pen hub,
// the password sheet, the database on a temp file and the settings in a file of their own.
#include "app/ProgramMainView.h"
#include "bridge/LiveStrokeHandler.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/FakeVolumes.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "fakes/TraceCapture.h"
#include "platform/LocalizedFormat.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/PeripheralHelper.h"
#include "store/DBFunctionForPenData.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/StoreTestSupport.h"
#include "store/db/DefaultDatabase.h"

#include "app/MainViewFixture.h"
#include "app/StorePenRecords.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/StoryboardFactory.h"
#include "views/password/PasswordViewController.h"
#include "views/peninfo/PenInfoSplitViewController.h"
#include "views/quickaccess/QuickAccessPenTable.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::pen::ble;
using namespace std::chrono_literals;
namespace packets = quorvel::fakes::packets;

namespace {
const std::string kMac = "a1b2c3d4e5f6";
const std::string kUuid = "A1:B2:C3:D4:E5:F6";
const std::vector<std::uint8_t> kPenManufacturerData{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x00, 0x34, 0x12, 0x05, 0x07};
const CharacteristicRef kNotify{PEN_SERVICE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID};

class PenConnectionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(store::configureDatabase(folder.path() / "default.realm", databaseDefaults));
        store::addMyPen("u1", kMac, "Zor Pen", false, "");
        f.penRecords = &records;
        settings.set("lastLoginAccount", std::string("u1"));
        f.settings = &settings;
        views::registerPasswordViewMaker(f.views, {*f.hub, *f.credentials, settings});
        device->setWriteSink([pen = pen](const std::vector<std::uint8_t>& bytes) { pen->receiveBytes(bytes); });
        f.hub->dotDelegate.set([this](const pen::Dot& dot, pen::PenConnectingType, const pen::ZorPenHelper::Controller&) {
            std::lock_guard lock(mutex);
            dots.push_back(dot);
        });
        trace.clear();  // the test's own lines
    }
    void TearDown() override
    {
        device->setWriteSink(nullptr);  // the device and the pen hold each other
        if (f.view)
            f.view->removeTimers();
    }
    // The pen with its lock, and the main view shown.
    void start(fakes::FakePenLock::State lockState)
    {
        lock = fakes::FakePenLock::install(*pen, std::move(lockState));
        f.show();
    }
    // The pen found, connected and asked for its version.
    void connectPen()
    {
        advertise();
        ASSERT_TRUE(settle([&] { return f.radio->calls().back().call == fake::FakeCentral::Call::stopScan; }));
        f.radio->connectPeripheral(device);
        ASSERT_TRUE(settle([&] { return f.hub->penForMacAddress(kMac).has_value(); }));
        device->connectAsPen(PEN_SERVICE_UUID, PEN_CHARACTERISTICS_WRITE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID);
        f.scheduler.advance(1s);  // the transport asks for the version a moment after the connection
    }
    void loseConnection()
    {
        f.radio->disconnectPeripheral({kUuid, "Zor Pen", PeripheralState::disconnected});
        ASSERT_TRUE(settle([&] { return !connected(); }));
    }
    views::PasswordViewController* openSheet()
    {
        views::PasswordViewController* found = nullptr;
        settle([&] {
            for (auto* sheet : f.window->findChildren<views::PasswordViewController*>())
                if (sheet->isVisible())
                    found = sheet;
            return found != nullptr;
        });
        return found;
    }
    static void type(views::PasswordViewController& sheet, const char* password)
    {
        auto* field = sheet.findChild<QLineEdit*>(QStringLiteral("passwordSecureTextFiled"));
        QTest::keyClicks(field, QString::fromLatin1(password));
        QTest::keyClick(field, Qt::Key_Return);
    }
    void advertise() { f.advertisePen(kUuid, kPenManufacturerData); }
    // Runs the main thread's events and lets the pen's queues drain until the condition holds.
    template <typename Condition>
    bool settle(Condition condition)
    {
        for (int round = 0; round < 200; ++round) {
            QCoreApplication::processEvents();
            if (const auto link = f.hub->penForMacAddress(kMac)) {
                const auto transport = std::dynamic_pointer_cast<PeripheralHelper>(link->transport);
                transport->writeQueue().waitUntilIdle();
                transport->parsingQueue().waitUntilIdle();
            }
            QCoreApplication::processEvents();
            if (condition())
                return true;
        }
        return false;
    }
    bool connected() const { return store::getMyPen(kMac, "u1")->isConnected; }
    std::size_t dotCount()
    {
        std::lock_guard lock(mutex);
        return dots.size();
    }
    bool strokeEnded()
    {
        std::lock_guard lock(mutex);
        return !dots.empty() && dots.back().dotType == pen::DotType::Up;
    }
    void writeStroke(std::uint16_t x)
    {
        pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, 1), packets::dot(5, 100, x, 10),
                              packets::dot(7, 100, x + 1, 11), packets::dot(7, 100, x + 2, 12), packets::penUp()});
    }

    std::vector<store::ExtensionStrokeData> storedStrokes()
    {
        store::realmDBQueue().waitUntilIdle();
        return store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).sorted("dataNumber").list();
    }

    // Keeps each dot the panel hands to the live-stroke handler, then hands it on.
    class KeptOnTheWay final : public shell::LiveStrokeInput {
    public:
        KeptOnTheWay(PenConnectionEndToEnd& test, std::shared_ptr<shell::LiveStrokeInput> handler)
            : test_(test), handler_(std::move(handler)) {}
        void handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType type,
                               const pen::ZorPenHelper::Controller& controller) override
        {
            {
                std::lock_guard lock(test_.mutex);
                test_.dots.push_back(dot);
            }
            handler_->handleRealtimeDot(dot, type, controller);
        }

    private:
        PenConnectionEndToEnd& test_;
        const std::shared_ptr<shell::LiveStrokeInput> handler_;
    };
    // The main view again, now with the program's quick-access panel, whose handler writes to the
    // database on the view's virtual clock.
    void showWithQuickAccessPanel()
    {
        f.view->removeTimers();
        delete f.window;
        f.makeQuickAccessPanel = app::quickAccessPanelMaker(
            {f.notifications, f.defaults, f.scheduler, *f.hub, mounts, volumes, bridge, nullptr, nullptr, nullptr, nullptr, nullptr}, [this] {
                return std::make_shared<KeptOnTheWay>(
                    *this, std::make_shared<bridge::LiveStrokeHandler>(bridge::LiveStrokeHandler::Services{
                               f.scheduler, database, nullptr, [hub = f.hub] { return hub->isCalibrationMode(); }}));
            });
        f.show();
    }

    store::test::TempDir folder;
    fakes::DefaultDatabaseScope databaseScope;
    // The database's own settings: where its writers find the signed-in account.
    const std::shared_ptr<platform::UserDefaults> databaseDefaults = std::make_shared<platform::InMemoryUserDefaults>();
    app::StorePenRecords records;
    platform::SettingsUserDefaults settings{QString::fromStdString((folder.path() / "Quorvel.conf").string())};
    std::shared_ptr<fakes::FakePenLock> lock;
    fakes::TraceCapture trace;
    bridge::DatabaseLiveStrokeStore database;
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    app::testing::MainViewFixture f;
    // The pen stands behind the radio's device: what the transport writes reaches the pen, and
    // what the pen sends arrives as the device's notifications.
    std::shared_ptr<fake::FakePeripheral> device = std::make_shared<fake::FakePeripheral>(kUuid, "Zor Pen");
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::behind(
        [device = device](const pen::Bytes& notification) { device->notify(kNotify, notification); },
        {.macAddress = kMac});
    std::mutex mutex;
    std::vector<pen::Dot> dots;
};
} // namespace

TEST_F(PenConnectionEndToEnd, ARegisteredPenIsConnectedAuthorisedDeliversItsStrokesAndIsLetGoWhenLost)
{
    start({.locked = false});
    advertise();
    ASSERT_TRUE(settle([&] { return f.radio->calls().back().call == fake::FakeCentral::Call::stopScan; }));
    ASSERT_EQ(f.radio->calls().at(f.radio->calls().size() - 2).peripheral, kUuid);

    f.radio->connectPeripheral(device);
    ASSERT_TRUE(settle([&] { return f.hub->penForMacAddress(kMac).has_value(); }));
    device->connectAsPen(PEN_SERVICE_UUID, PEN_CHARACTERISTICS_WRITE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID);
    f.scheduler.advance(1s);  // the transport asks for the version a moment after the connection
    ASSERT_TRUE(settle([&] { return !f.view->coordinator().coordinator().connectingTryMac(); }));
    ASSERT_TRUE(settle([&] { return connected(); }));
    // The pen's only disconnected pen is connected now: the scan stopped.
    EXPECT_EQ(f.radio->calls().back().call, fake::FakeCentral::Call::stopScan);

    writeStroke(100);
    ASSERT_TRUE(settle([&] { return strokeEnded(); }));
    const std::size_t strokeDots = dotCount();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(dots.front().dotType, pen::DotType::Down);
        for (std::size_t i = 1; i < dots.size(); ++i)
            EXPECT_GE(dots[i].x, dots[i - 1].x) << i;
    }

    f.radio->clearCalls();
    f.radio->disconnectPeripheral({kUuid, "Zor Pen", PeripheralState::disconnected});
    ASSERT_TRUE(settle([&] { return !connected(); }));
    ASSERT_TRUE(settle([&] { return !f.alerts->messages().isEmpty(); }));
    EXPECT_EQ(f.alerts->messages(), QStringList{shell::localized("Dialog_disconnected")});
    EXPECT_EQ(f.radio->calls().back().call, fake::FakeCentral::Call::scan);

    writeStroke(200);
    settle([] { return false; });
    EXPECT_EQ(dotCount(), strokeDots);
}

// The pen's dots through the quick-access panel's closure (the dot copied, then the hop to the main
// thread) to the live-stroke handler, and the stroke into SQLite.
TEST_F(PenConnectionEndToEnd, AnAdapterComingUpAfterStartScansAndConnectsTheRegisteredPen)
{
    f.radio->setState(CentralState::poweredOff);  // no adapter at start
    start({.locked = false});
    f.radio->clearCalls();

    f.radio->setState(CentralState::poweredOn);
    ASSERT_TRUE(settle([&] { return !f.radio->calls().empty(); }));
    EXPECT_EQ(f.radio->calls().back().call, fake::FakeCentral::Call::scan);
    advertise();
    ASSERT_TRUE(settle([&] {
        const auto calls = f.radio->calls();
        return std::any_of(calls.begin(), calls.end(), [](const fake::FakeCentral::Record& record) {
            return record.call == fake::FakeCentral::Call::connect && record.peripheral == kUuid;
        });
    }));
    f.radio->connectPeripheral(device);
    ASSERT_TRUE(settle([&] { return f.hub->penForMacAddress(kMac).has_value(); }));
    device->connectAsPen(PEN_SERVICE_UUID, PEN_CHARACTERISTICS_WRITE_UUID, PEN_CHARACTERISTICS_NOTIFICATION_UUID);
    f.scheduler.advance(1s);
    EXPECT_TRUE(settle([&] { return connected(); }));
}

TEST_F(PenConnectionEndToEnd, LiveStrokesThroughTheQuickAccessPanelLandInTheDatabaseUnderTheSignedInAccount)
{
    databaseDefaults->set("lastLoginAccount", std::string("u1"));
    start({.locked = false});
    showWithQuickAccessPanel();
    ASSERT_NO_FATAL_FAILURE(connectPen());
    ASSERT_TRUE(settle([&] { return connected(); }));

    const auto milliseconds = [](platform::Timestamp time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
    };
    const std::string down = milliseconds(f.scheduler.now());
    pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, 1), packets::dot(5, 100, 100, 10),
                          packets::dot(7, 120, 101, 11), packets::dot(7, 140, 103, 12)});
    // The pen's filter holds the latest dots back until the stroke goes on or ends.
    ASSERT_TRUE(settle([&] { return dotCount() >= 1; }));
    f.scheduler.advance(1200ms);
    const std::string up = milliseconds(f.scheduler.now());
    pen->sendUnsolicited({packets::penUp()});
    ASSERT_TRUE(settle([&] { return strokeEnded() && !storedStrokes().empty(); }));

    const auto strokes = storedStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    const auto& stroke = strokes[0];
    std::vector<store::ExtensionDotInfoData> written;
    {
        std::lock_guard lock(mutex);
        for (const pen::Dot& dot : dots) {
            written.emplace_back(dot.nTimeDelta, dot.xtilt, dot.ytilt, dot.force, dot.x, dot.y, float(dot.twist));
            written.back().id = "0-" + std::to_string(written.size() - 1);
        }
    }
    EXPECT_EQ(stroke.dotInfo, written);  // every dot the hub handed on, in order
    EXPECT_EQ(stroke.dotContainerRectStr, store::cropDotContainerRect(written));
    EXPECT_EQ(stroke.startTimeMilliSec, down);
    EXPECT_EQ(stroke.endTimeMilliSec, up);
    EXPECT_EQ(stroke.writingTime, "1200");
    EXPECT_EQ(stroke.penTipColor, 4278190080);
    EXPECT_EQ(stroke.ombrithJsonStr, "");
    EXPECT_FALSE(stroke.isSynchronized);
    EXPECT_EQ(stroke.mac, kMac);
    EXPECT_EQ(stroke.noteInfo, "3_27_600_1");
    EXPECT_EQ(stroke.account, "u1");
}

// The pens box lists the connected pen; choosing it shows its information, and losing the pen puts
// the management panel in its place.
TEST_F(PenConnectionEndToEnd, ALostPenWhoseInformationIsShownGivesWayToTheManagementPanel)
{
    views::registerPenInfoMaker(
        f.views,
        {f.notifications, f.defaults, f.scheduler, *f.hub, *f.credentials, *f.alerts, f.views, nullptr, {}, {}});
    start({.locked = false});
    f.view->removeTimers();
    delete f.window;
    f.makeQuickAccessPanel = app::quickAccessPanelMaker(
        {f.notifications, f.defaults, f.scheduler, *f.hub, mounts, volumes, bridge, nullptr,
         [this](views::QuickAccessSplitViewController& panel) {
             return std::make_unique<views::QuickAccessPenTable>(panel, *f.hub);
         },
         nullptr, nullptr, nullptr},
        nullptr);
    f.show();
    ASSERT_NO_FATAL_FAILURE(connectPen());
    ASSERT_TRUE(settle([&] { return connected(); }));
    // The management panel hands the authorisation's reload on as this; here a stand-in holds its place.
    f.notifications.post(shell::notification::penListChanged);
    auto* list = f.view->findChild<QTableView*>(QStringLiteral("quickAccessTableView"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(settle([&] { return list->model()->rowCount() == 1; }));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(settle([&] { return f.view->rightPanel().kind() == shell::storyboard::penInfoSVC; }));
    QPointer<views::PenInfoSplitViewController> info =
        qobject_cast<views::PenInfoSplitViewController*>(f.view->rightPanel().panel());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->penInfoMac(), kMac);
    EXPECT_EQ(info->outlets().penNameTextField->text(), QStringLiteral("Zor Pen"));
    EXPECT_TRUE(info->outlets().penOfflineDataButton->isEnabled());

    f.radio->disconnectPeripheral({kUuid, "Zor Pen", PeripheralState::disconnected});
    ASSERT_TRUE(settle([&] { return f.view->rightPanel().kind() == shell::storyboard::managementSVC; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(info.isNull());
    EXPECT_EQ(f.alerts->messages(), QStringList{shell::localized("Dialog_disconnected")});
}

TEST_F(PenConnectionEndToEnd, ALockedPenIsAuthorisedWithThePasswordTypedOnceAndKeptOutOfTheSettings)
{
    start({.locked = true, .password = "1234"});
    connectPen();
    views::PasswordViewController* sheet = openSheet();
    ASSERT_TRUE(sheet);
    type(*sheet, "1234");
    ASSERT_TRUE(settle([&] { return connected(); }));
    EXPECT_EQ(store::getMyPen(kMac, "u1")->uuidString, kUuid);
    EXPECT_EQ(f.credentials->read("u1_" + kMac + "_password"), "1234");
    settings.synchronize();
    QFile file(QString::fromStdString((folder.path() / "Quorvel.conf").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("lastLoginAccount"));
    EXPECT_FALSE(stored.contains("1234"));
    EXPECT_FALSE(stored.contains("_password"));

    // Found again, the pen gets its stored password and no sheet.
    loseConnection();
    connectPen();
    ASSERT_TRUE(settle([&] { return connected(); }));
    EXPECT_EQ(lock->state().retryCount, 0);
    EXPECT_TRUE(f.window->findChildren<views::PasswordViewController*>().isEmpty());
    // The password went out twice, and no trace line tells it.
    EXPECT_TRUE(trace.contains("RequestComparePasswordSDK2"));
    EXPECT_FALSE(trace.contains("1234"));
}

TEST_F(PenConnectionEndToEnd, AWrongFirstPasswordReopensTheSheetWithTheLineForOne)
{
    start({.locked = true, .password = "1234"});
    connectPen();
    views::PasswordViewController* first = openSheet();
    ASSERT_TRUE(first);
    type(*first, "1111");
    ASSERT_TRUE(settle([&] { return lock->state().retryCount == 1; }));
    views::PasswordViewController* second = openSheet();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->retryCount(), 1);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("retryInfoTextField"))->text(),
              QString::fromStdString(platform::formatWithInteger(shell::localizedText("Dialog_passwordWrong"), 1)));
    // The refused password is not kept.
    EXPECT_FALSE(f.credentials->read("u1_" + kMac + "_password"));
    EXPECT_FALSE(connected());
}
