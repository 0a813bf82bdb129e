// The USB pen dongle in the running program, under umockdev-wrapper: udev sees only the devices of the
// test bed, whose dongle's serial device is a pseudo-terminal with a fake dongle and a scripted pen
// behind it. The main view with its coordinator, the management panel and the quick-access panel with
// its live-stroke handler, on the database in a temp file and virtual time.
// GLib's headers before Qt's, whose "signals" keyword they use as a name.
#include <umockdev.h>

#include "app/DongleWatcher.h"
#include "app/MainViewFixture.h"
#include "app/ProgramMainView.h"
#include "app/StorePenRecords.h"
#include "bridge/LiveStrokeHandler.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakeDongle.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/FakeVolumes.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "fakes/RunEventsUntil.h"
#include "gallery/LanguageScope.h"
#include "pen/dongle/USBObserver.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/wire/PenFrame.h"
#include "platform/FileDescriptor.h"
#include "shell/DisconnectAll.h"
#include "shell/Localization.h"
#include "shell/window/StoryboardFactory.h"
#include "store/DBFunctionForPenData.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/StoreTestSupport.h"
#include "store/db/DefaultDatabase.h"
#include "views/calibration/HIDCalibrationViewController.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/management/PenManagementViews.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;
using namespace std::chrono_literals;
using pen::Bytes;
namespace packets = quorvel::fakes::packets;

namespace {

const std::string kMac = "a1b2c3d4e5f6";

// The dongle's end of the line: it answers the program's dongle requests, links its pen when first
// asked for the pen's state, and carries the pen's packets both ways (in 0x2D, out in 0xBF).
class DongleWithPen {
public:
    DongleWithPen()
    {
        lock = fakes::FakePenLock::install(*pen, {.locked = false});
    }

    // Answers what the program wrote so far.
    void pump()
    {
        const Bytes written = dongle.drain();
        pen::deframePenPacketBytes(deframer, written, [&](pen::ByteSpan packet) {
            handle(Bytes(packet.begin(), packet.end()));
        });
    }
    std::size_t requestsOf(std::uint8_t command) const
    {
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const Bytes& p) { return p[0] == command; }));
    }

    fakes::FakeDongle dongle;
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::behind(
        [this](const Bytes& notification) {
            Bytes event{0xBF, 0x00, static_cast<std::uint8_t>(notification.size()),
                        static_cast<std::uint8_t>(notification.size() >> 8)};
            event.insert(event.end(), notification.begin(), notification.end());
            dongle.send(event);
        },
        {.macAddress = kMac});

private:
    void handle(const Bytes& packet)
    {
        requests.push_back(packet);
        switch (packet[0]) {
        case 0x01:  // connect: the dongle's identity
            dongle.send(Bytes{0x81, 0x00, 0x0E, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x34, 0x12, 0x56, 0x78, 0x9A, 0x00});
            break;
        case 0x03:  // the pen's link state: connected, and which pen
            dongle.send(Bytes{0x83, 0x00, 0x01, 0x00, 0x03});
            if (!std::exchange(linked, true))
                dongle.send(Bytes{0xB3, 0x00, 0x06, 0x00, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
            break;
        case 0x2D:  // 0x2D, length, 0xC0, the pen packet, 0xC1
            if (packet.size() > 5)
                pen->receiveBytes(pen::encodePenFrame(pen::ByteSpan(packet).subspan(4, packet.size() - 5)));
            break;
        default:
            break;
        }
    }

    std::shared_ptr<fakes::FakePenLock> lock;
    pen::PenDeframer deframer;
    std::vector<Bytes> requests;
    bool linked = false;
};

class DongleEndToEnd : public ::testing::Test {
protected:
    DongleEndToEnd()
        : testbed(umockdev_testbed_new())
    {
    }
    ~DongleEndToEnd() override { g_object_unref(testbed); }

    void SetUp() override
    {
        ASSERT_FALSE(store::configureDatabase(folder.path() / "default.realm", databaseDefaults));
        store::addMyPen("u1", kMac, "Desk pen", false, "");
        databaseDefaults->set("lastLoginAccount", std::string("u1"));
        f.penRecords = &records;
        views::registerPenManagementViews(
            f.views,
            {f.notifications, f.defaults, f.scheduler, *f.hub, *profiles, *f.central, *f.credentials, *f.alerts});
        f.makeQuickAccessPanel = app::quickAccessPanelMaker(
            {f.notifications, f.defaults, f.scheduler, *f.hub, mounts, volumes, bridge, nullptr, nullptr, nullptr,
             nullptr, nullptr},
            [this] {
                return std::make_shared<bridge::LiveStrokeHandler>(bridge::LiveStrokeHandler::Services{
                    f.scheduler, strokes, nullptr, [hub = f.hub] { return hub->isCalibrationMode(); }});
            });
        f.show();
        auto services = app::programDongleServices(*f.hub, f.scheduler, "2.0.11", records, f.defaults, f.notifications, *f.alerts);
        // The device node udev names stands for the fake's pseudo-terminal. It is opened through a link
        // outside /dev, where umockdev would take the line's requests for its own.
        std::filesystem::create_symlink(side.dongle.path(), ttyLink);
        services.calloutPathOf = [this](const pen::dongle::HIDDongleDevice& dongle) -> std::optional<std::string> {
            const auto device = pen::dongle::USBDevice::make(dongle.device);
            if (device && device->bsdPath == "/dev/ttyACM0")
                return ttyLink.string();
            return std::nullopt;
        };
        watcher = std::make_shared<app::DongleWatcher>(std::move(services));
        observer = std::make_unique<pen::dongle::USBObserver>(watcher, f.scheduler);
    }
    void TearDown() override
    {
        observer.reset();
        watcher.reset();
        f.view->removeTimers();
    }

    // The dongle appears on the USB bus with its serial interface.
    std::string plugIn()
    {
        gchar* usb = umockdev_testbed_add_device(testbed, "usb", "1-4", nullptr, "idVendor", "21d2", "idProduct",
                                                 "a001", "busnum", "1", "devpath", "4", "product", "Pen Dongle",
                                                 nullptr, "DEVTYPE", "usb_device", nullptr);
        const std::string path(usb);
        gchar* interface =
            umockdev_testbed_add_device(testbed, "usb", "1-4:1.0", usb, nullptr, "DEVTYPE", "usb_interface", nullptr);
        gchar* tty = umockdev_testbed_add_device(testbed, "tty", "ttyACM0", interface, nullptr, "DEVNAME",
                                                 "/dev/ttyACM0", nullptr);
        g_free(tty);
        g_free(interface);
        g_free(usb);
        return path;
    }
    // Runs the main thread, the dongle's answers and the observer's 700 ms until the condition holds.
    template <typename Condition>
    bool settle(Condition condition)
    {
        return fakes::runEventsUntil([&] {
            side.pump();
            f.scheduler.advance(700ms);
            store::realmDBQueue().waitUntilIdle();
            return condition();
        });
    }
    bool connected() const { return store::getMyPen(kMac, "u1")->isConnected; }
    std::vector<store::ExtensionStrokeData> storedStrokes() const
    {
        return store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).list();
    }
    QPushButton* calibrationButton() const
    {
        auto* panel = qobject_cast<views::ManagementSplitViewController*>(f.view->rightPanel().panel());
        return panel ? panel->findChild<QPushButton*>(QStringLiteral("calibrationButton")) : nullptr;
    }
    bool calibrationOffered() const { return calibrationButton() && !calibrationButton()->isHidden(); }
    // The calibration action, and the view it opens.
    views::HIDCalibrationViewController* openCalibration() const
    {
        calibrationButton()->click();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<views::HIDCalibrationViewController*>(window); view && view->isVisible())
                return view;
        return nullptr;
    }

    UMockdevTestbed* testbed;
    store::test::TempDir folder;
    fakes::DefaultDatabaseScope databaseScope;
    // The database's own settings: where its writers find the signed-in account.
    const std::shared_ptr<platform::UserDefaults> databaseDefaults = std::make_shared<platform::InMemoryUserDefaults>();
    const std::filesystem::path ttyLink = folder.path() / "ttyDongle";
    app::StorePenRecords records;
    std::shared_ptr<pen::PenProfileHelper> profiles = std::make_shared<pen::PenProfileHelper>();
    bridge::DatabaseLiveStrokeStore strokes;
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    app::testing::MainViewFixture f;
    DongleWithPen side;
    std::shared_ptr<app::DongleWatcher> watcher;
    std::unique_ptr<pen::dongle::USBObserver> observer;
};

} // namespace

TEST_F(DongleEndToEnd, ADonglePluggedInAtRunTimeBringsItsPenWhoseStrokesAreStoredUntilItIsUnplugged)
{
    ASSERT_TRUE(settle([&] { return calibrationButton() != nullptr; }));
    EXPECT_FALSE(calibrationOffered()) << "no dongle, no calibration";

    const std::string device = plugIn();
    ASSERT_TRUE(settle([&] { return f.hub->connectedHIDDict().size() == 1; }));
    ASSERT_TRUE(settle([&] { return connected(); })) << "the dongle's pen is authorised and recorded";
    EXPECT_TRUE(f.hub->penForMacAddress(kMac).has_value());
    ASSERT_TRUE(settle([&] { return calibrationOffered(); }));
    // The action opens the calibration view on the dongle, which switches to its calibration transfer
    // until the view is closed.
    QPointer<views::HIDCalibrationViewController> calibration = openCalibration();
    ASSERT_TRUE(calibration);
    ASSERT_TRUE(settle([&] { return side.requestsOf(0x26) == 1; }));
    calibration->cancelCalibrationButtonAction();
    ASSERT_TRUE(settle([&] { return side.requestsOf(0x27) == 1; }));
    EXPECT_FALSE(f.hub->isCalibrationMode());

    side.pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, 1),
                               packets::dot(5, 100, 100, 10), packets::dot(7, 120, 101, 11),
                               packets::dot(7, 140, 103, 12), packets::penUp()});
    ASSERT_TRUE(settle([&] { return storedStrokes().size() == 1; }));
    EXPECT_EQ(storedStrokes()[0].mac, kMac);
    EXPECT_EQ(storedStrokes()[0].account, "u1");
    EXPECT_EQ(storedStrokes()[0].noteInfo, "3_27_600_1");

    // Unplugged while the calibration shows: the calibration goes with it.
    calibration = openCalibration();
    ASSERT_TRUE(calibration);
    umockdev_testbed_uevent(testbed, device.c_str(), "remove");
    ASSERT_TRUE(settle([&] { return f.hub->connectedHIDDict().empty(); }));
    ASSERT_TRUE(settle([&] { return !connected(); })) << "the unplugged dongle's pen is disconnected";
    ASSERT_TRUE(settle([&] { return !calibrationOffered() && (!calibration || !calibration->isVisible()); }));
    EXPECT_FALSE(f.hub->isCalibrationMode());

    // Nothing it sends now reaches the database.
    side.pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, 1),
                               packets::dot(5, 100, 200, 10), packets::penUp()});
    int rounds = 0;
    settle([&] { return ++rounds > 20; });
    EXPECT_EQ(storedStrokes().size(), 1u);
}

TEST_F(DongleEndToEnd, SleepAndQuitLetTheDonglePenGo)
{
    plugIn();
    ASSERT_TRUE(settle([&] { return connected(); }));

    // Going to sleep drops every pen of the account, the dongle's too.
    shell::DisconnectAllPen("u1", *f.hub);
    ASSERT_TRUE(settle([&] { return side.requestsOf(0x23) == 1; })) << "the pen-disconnect request";
    EXPECT_FALSE(connected());

    // At quit the watcher goes: each dongle lets its pen go and closes its line.
    observer.reset();
    watcher.reset();
    ASSERT_TRUE(settle([&] { return side.requestsOf(0x23) == 2; }));
    EXPECT_TRUE(f.hub->connectedHIDDict().empty());
}

TEST_F(DongleEndToEnd, EveryDongleWhoseLineCannotBeOpenedIsNamedInAnAlertAndNotOffered)
{
    const test::LanguageScope english("en");
    ASSERT_TRUE(settle([&] { return calibrationButton() != nullptr; }));
    const std::string node = ttyLink.string();
    // A node that never existed; and one that is there with no device behind it, as a dongle pulled
    // out while being opened leaves it: a socket's name, which open() answers as such a node does.
    const std::string missing = (folder.path() / "ttyACM7").string();
    const std::string gone = (folder.path() / "ttyACM8").string();
    const platform::FileDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(gone.size(), sizeof(address.sun_path));
    gone.copy(address.sun_path, gone.size());
    ASSERT_EQ(bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const std::string notATerminal = (folder.path() / "notATerminal").string();
    store::test::writeFile(notATerminal, "x");
    const std::string noTerminalWords = std::make_error_code(std::errc::inappropriate_io_control_operation).message();
    struct Case {
        const char* what;
        std::optional<std::string> calloutPath;
        QString alert;
    };
    const Case cases[] = {
        {"refused", node, shell::localized("Dialog_dongleAccessDenied").arg(QString::fromStdString(node))},
        {"busy", node, shell::localized("Dialog_dongleBusy").arg(QString::fromStdString(node))},
        {"not there", missing, shell::localized("Dialog_dongleMissing").arg(QString::fromStdString(missing))},
        {"gone", gone, shell::localized("Dialog_dongleGone").arg(QString::fromStdString(gone))},
        {"no serial device", std::nullopt, shell::localized("Dialog_dongleNoSerialDevice").arg(QStringLiteral("/sys/usb1/1-4"))},
        {"not a terminal", notATerminal,
         shell::localized("Dialog_dongleOpenFailed").arg(QString::fromStdString(notATerminal), QString::fromStdString(noTerminalWords))},
    };
    QStringList alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        // Root opens it all the same: the dongle arrives while the program runs as nobody.
        const bool asNobody = what == "refused" && geteuid() == 0;
        ASSERT_EQ(chmod(node.c_str(), what == "refused" ? 0 : 0600), 0);
        // Another program holds the line's lock.
        const int holder = what == "busy" ? open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
        ASSERT_TRUE(what != "busy" || (holder >= 0 && flock(holder, LOCK_EX) == 0));
        ASSERT_TRUE(!asNobody || seteuid(65534) == 0);
        watcher->dongleArrived("/sys/usb1/1-4", pen::dongle::HIDDongleDevice{},
                               [&](const auto&) { return c.calloutPath; });
        ASSERT_TRUE(!asNobody || seteuid(0) == 0);
        if (holder >= 0)
            close(holder);

        alerts.append(c.alert);
        ASSERT_TRUE(settle([&] { return f.alerts->messages().size() == alerts.size(); }));
        EXPECT_EQ(f.alerts->messages(), alerts);
        EXPECT_TRUE(f.hub->connectedHIDDict().empty());
        EXPECT_FALSE(calibrationOffered());
        // Its going is quiet.
        watcher->dongleLeft("/sys/usb1/1-4");
    }
    int rounds = 0;
    settle([&] { return ++rounds > 5; });
    EXPECT_EQ(f.alerts->messages(), alerts);
}
