// Runs under umockdev-wrapper: udev sees only the devices of the test bed.
#include "pen/dongle/USBObserver.h"

#include "fakes/WaitUntil.h"
#include "platform/MainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <umockdev.h>

namespace quorvel::pen::dongle {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using fakes::waitUntil;

// Keeps each reported syspath in the order the observer delivered it, so a test can compare the
// whole sequence with ElementsAre.
class RecordingDelegate final : public USBObservingDelegate {
public:
    std::vector<std::string> added;
    std::vector<std::string> removed;
    void usbDeviceAdded(const USBService& service) override { added.push_back(service.syspath()); }
    void usbDeviceRemoved(const USBService& service) override { removed.push_back(service.syspath()); }
};

// Each test gets a fresh umockdev testbed, a manual main queue and a manual scheduler. Time only
// moves when the test advances the scheduler, and main-queue work only runs on pump().
class USBObserverTest : public ::testing::Test {
protected:
    USBObserverTest()
        : testbed(umockdev_testbed_new())
    {
    }
    // testbed holds the reference returned by umockdev_testbed_new; it is released exactly once
    // here.
    ~USBObserverTest() override { g_object_unref(testbed); }

    // A USB device as the kernel shows it; with `tty`, a serial interface with that device node below it.
    std::string addUsbDevice(const char* name, const char* devpath, const char* tty = nullptr)
    {
        // umockdev takes two null-terminated lists: sysfs attributes (idVendor, busnum, devpath,
        // product and so on), then udev properties (DEVTYPE, MAJOR, MINOR). The caller owns the
        // returned syspath, so it is copied into a std::string before g_free.
        gchar* syspath = umockdev_testbed_add_device(
            testbed, "usb", name, nullptr, "idVendor", "21d2", "idProduct", "a001", "busnum", "1", "devpath", devpath,
            "product", "Pen Dongle", "manufacturer", "Maker", "serial", "D0001", nullptr, "DEVTYPE", "usb_device",
            "MAJOR", "189", "MINOR", "3", nullptr);
        std::string path(syspath);
        g_free(syspath);
        if (tty) {
            // The interface name is the device name plus ":1.0", so "1-4" gives "1-4:1.0". The tty
            // node is added under that interface, which puts the device node two levels below the
            // USB device.
            const std::string interfaceName = std::string(name) + ":1.0";
            gchar* interface = umockdev_testbed_add_device(testbed, "usb", interfaceName.c_str(), path.c_str(),
                                                           nullptr, "DEVTYPE", "usb_interface", nullptr);
            gchar* node = umockdev_testbed_add_device(testbed, "tty", tty, interface, nullptr, "DEVNAME",
                                                      (std::string("/dev/") + tty).c_str(), nullptr);
            g_free(node);
            g_free(interface);
        }
        return path;
    }

    // Lets the observer's thread take the events, then the 700 ms pass and the main queue run.
    void settle(std::size_t drainsExpected)
    {
        // The observer schedules its work from its own thread, so the test polls until at least
        // that many items are scheduled; waitUntil returns false after its ceiling, and the
        // assertion then fails instead of hanging.
        ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() >= drainsExpected; }));
        scheduler.advance(700ms);
        mainQueue.pump();
    }

    UMockdevTestbed* testbed;
    platform::ManualMainQueue mainQueue;
    platform::ManualScheduler scheduler;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(USBObserverTest, ADevicePresentAtStartIsReportedOnceAfterTheSettleDelay)
{
    const std::string dongle = addUsbDevice("1-4", "4", "ttyACM0");
    USBObserver observer(delegate, scheduler);
    // One millisecond short of the 700 ms delay, nothing is reported; the next millisecond
    // delivers the device.
    scheduler.advance(699ms);
    mainQueue.pump();
    EXPECT_TRUE(delegate->added.empty());
    scheduler.advance(1ms);
    mainQueue.pump();
    EXPECT_THAT(delegate->added, ElementsAre(dongle));
    // Ten more seconds still leave a single report, so the device present at start is reported
    // only once.
    scheduler.advance(10s);
    mainQueue.pump();
    EXPECT_EQ(delegate->added.size(), 1u);
}

TEST_F(USBObserverTest, TwoDevicesAttachedTogetherAreReportedInOrderAndARemovalFollows)
{
    USBObserver observer(delegate, scheduler);
    // This runs the start-up pass on an empty testbed, so both devices added next arrive as events
    // rather than through enumeration.
    settle(0);
    const std::string first = addUsbDevice("1-1", "1");
    const std::string second = addUsbDevice("1-2", "2");
    // Waits for two scheduled items; one 700 ms advance then runs both, and the reports keep the
    // order in which the devices were added.
    settle(2);
    EXPECT_THAT(delegate->added, ElementsAre(first, second));

    // Synthesises a kernel "remove" uevent for the second device's syspath.
    umockdev_testbed_uevent(testbed, second.c_str(), "remove");
    settle(1);
    EXPECT_THAT(delegate->removed, ElementsAre(second));
}

TEST_F(USBObserverTest, DestroyingTheObserverWithADrainPendingReportsNothing)
{
    addUsbDevice("1-1", "1");
    {
        USBObserver observer(delegate, scheduler);
        EXPECT_GT(scheduler.pendingCount(), 0u);
    }
    // Destroying the observer cancels its scheduled drain, so advancing time afterwards has
    // nothing to run.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(1s);
    mainQueue.pump();
    EXPECT_TRUE(delegate->added.empty());
}

TEST_F(USBObserverTest, ADrainAlreadyOnTheMainQueueDoesNotReachADestroyedObserver)
{
    addUsbDevice("1-1", "1");
    {
        USBObserver observer(delegate, scheduler);
        scheduler.advance(700ms); // the drain is posted, not yet run
    }
    // The drain closure is already on the main queue when the observer dies; pumping it must not
    // call the delegate.
    mainQueue.pump();
    EXPECT_TRUE(delegate->added.empty());
}

TEST_F(USBObserverTest, DeviceIdentityIsReadWithItsCalloutPath)
{
    const std::string dongle = addUsbDevice("1-4.2", "4.2", "ttyACM0");
    const std::string bare = addUsbDevice("1-3", "3");

    const auto service = USBService::fromSyspath(dongle);
    ASSERT_TRUE(service);
    const auto device = USBDevice::make(*service);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->vendorId, TessamHIDDongleIdentifier::vendorID);
    EXPECT_EQ(device->productId, TessamHIDDongleIdentifier::productID);
    // The expected value combines busnum "1" with the ports of devpath "4.2": 0x01, then 0x4 and
    // 0x2.
    EXPECT_EQ(device->locationId, 0x01420000u);
    EXPECT_EQ(device->name, "Pen Dongle");
    EXPECT_EQ(device->vendorName, "Maker");
    EXPECT_EQ(device->serialNr, "D0001");
    // The path comes from the DEVNAME of the tty below the interface; device "1-3" was added
    // without a tty, so it gets no path.
    EXPECT_EQ(device->bsdPath, "/dev/ttyACM0");
    EXPECT_NE(device->id, 0u);

    const auto bareDevice = USBDevice::make(*USBService::fromSyspath(bare));
    ASSERT_TRUE(bareDevice);
    EXPECT_EQ(bareDevice->bsdPath, std::nullopt);

    // A default-constructed service yields no device at all.
    EXPECT_EQ(USBDevice::make(USBService{}), std::nullopt);
}

} // namespace
} // namespace quorvel::pen::dongle
