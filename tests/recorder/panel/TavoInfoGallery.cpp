// The device panel in the gallery: without a device, with one that is offered new firmware, and
// as the guest sees it.
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeVolumes.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/Gallery.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "recorder/import/SaveStep.h"
#include "recorder/media/M4aExporter.h"
#include "recorder/panel/DeviceDataFolders.h"
#include "recorder/panel/FirmwareDownloads.h"
#include "recorder/panel/TavoInfoViewController.h"
#include "shell/window/StoryboardFactory.h"
#include "store/StoreTestSupport.h"

#include <QNetworkAccessManager>

using namespace quorvel;
using namespace quorvel::recorder;

namespace {

// One device folder, firmware server and set of settings for every picture.
struct GalleryDevice {
    // The temporary folder holds the fake volume, the cache folder and the firmware file layout
    // for all three pictures.
    store::test::TempDir dir;
    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher watcher{mounts};
    fakes::FakeHttpServer server;
    QNetworkAccessManager network;
    DeviceDataFolders folders{notifications};
    fakes::ScriptedAlerts alerts;
    FirmwareDownloads downloads{network, alerts};
    std::atomic<bool> processing{false};
    M4aExporter exporter;
    platform::ManualScheduler scheduler;
    DatabaseStrokeWriter writer;
    // Read by the server route each time it answers, so panel() can change the offered version
    // without a new route.
    QByteArray listedVersion;
    // No import sheet in the pictures.
    shell::StoryboardFactory views;

    GalleryDevice()
    {
        const auto volume = dir.path() / "media" / "KTR-M700";
        // The device reports software 1.0.5, so a listed version of 1.0.5 offers nothing and 1.0.6
        // offers an update.
        store::test::writeFile(volume / "System" / "ver.txt", "[HardwareVersion]2.0\n[SoftwareVersion]1.0.5\n");
        store::test::writeFile(volume / "REC" / "1.wav", "riff");
        // The route captures this, which stays valid because the object lives in a function-local
        // static until the program ends.
        server.route("GET", "/resource/fw20/firmware_all_3.json", [this](const fakes::FakeHttpRequest&) {
            return fakes::FakeHttpResponse::json(
                200, R"({"KTR-M700":{"COMMON":{"version":")" + listedVersion + R"(","location":"f.bin","size":1,"build":""}}})");
        });
    }

    // Builds one panel view. The fakes are shared, so every call first resets the mounts and the
    // stored account and then sets the listed version, before the view is made and starts its
    // firmware check.
    QWidget* panel(bool device, const char* account, const char* version)
    {
        mounts.mounts.clear();
        // The mounted volume is the folder written by the constructor, with the same 8e9 and 3.5e9
        // byte sizes that the storage display test uses.
        if (device)
            mounts.mounts.push_back({QString::fromStdString((dir.path() / "media" / "KTR-M700").string()), true,
                                     8'000'000'000, 3'500'000'000});
        defaults.set("lastLoginAccount", std::string(account));
        listedVersion = version;
        auto* view = new TavoInfoViewController(
            {defaults, notifications, mounts, [this] { return mounts.mounts; }, watcher,
             folders, [] {}, [](const std::filesystem::path&) {}, network,
             server.url(QStringLiteral("/resource/fw20/firmware_all_3.json")).toString().toStdString(),
             (server.address() + QStringLiteral("/resource/fw20")).toStdString(), downloads, alerts},
            {defaults, notifications, processing, exporter, scheduler, writer, alerts, dir.path() / "cache",
             [this] { return mounts.mounts; }},
            views);
        view->resize(640, 420);
        // Shown here, so that the picture has the firmware server's answer and the device's buttons.
        view->show();
        // Waits until the view's logic is no longer checking firmware, so the server's answer is
        // part of the picture.
        test::processEventsUntil([view] { return !view->logic().isCheckingFirmware(); });
        // One more round trip through the main queue after the check ends, so work the check
        // posted there has its turn before the picture is taken.
        bool drained = false;
        platform::postToMain([&drained] { drained = true; });
        test::processEventsUntil([&drained] { return drained; });
        return view;
    }
};

// One device, built on first use and shared by the three pictures, so the server and the folder
// are set up only once.
GalleryDevice& device()
{
    static GalleryDevice made;
    return made;
}

} // namespace

// No mount: the panel as it looks without a device.
QUORVEL_GALLERY_VIEW("tavoInfoVC-noDevice", [] { return device().panel(false, "a@example.com", "1.0.5"); }, QSize(640, 420));
// A mounted device on 1.0.5 and a listed 1.0.6: new firmware is offered.
QUORVEL_GALLERY_VIEW("tavoInfoVC-offered", [] { return device().panel(true, "a@example.com", "1.0.6"); }, QSize(640, 420));
// The account stored as the last login is "Guest", with the device mounted and up to date.
QUORVEL_GALLERY_VIEW("tavoInfoVC-guest", [] { return device().panel(true, "Guest", "1.0.5"); }, QSize(640, 420));
