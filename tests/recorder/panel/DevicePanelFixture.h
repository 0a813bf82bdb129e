#pragma once

#include "fakes/FakeHttpServer.h"
#include "fakes/FakeVolumes.h"
#include "fakes/ScriptedAlerts.h"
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

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::recorder::test {

// A firmware list answer whose device entry offers `version`.
inline fakes::FakeHttpResponse firmwareList(const char* version, const char* location = "KTR/fw.bin", int size = 12)
{
    return fakes::FakeHttpResponse::json(
        200, QStringLiteral(R"({"KTR-M700":{"COMMON":{"version":"%1","location":"%2","size":%3,"build":"b1"}}})")
                 .arg(QLatin1String(version), QLatin1String(location))
                 .arg(size)
                 .toUtf8());
}

// Device panels over a temp folder as the device volume, fake mounts, the firmware server on
// loopback, in-memory settings and scripted alerts; the device carries firmware 1.0.5, and the
// server's list names 1.0.5 until a test says otherwise.
class DevicePanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults.set("lastLoginAccount", std::string("a@example.com"));
        store::test::writeFile(volume() / "System" / "ver.txt", "[HardwareVersion]2.0\n[SoftwareVersion]1.0.5\n");
        server.route("GET", "/resource/fw20/firmware_all_3.json",
                     [this](const fakes::FakeHttpRequest&) { return listAnswer; });
    }

    void TearDown() override
    {
        panel.reset();
        drainMain();
        folders.waitUntilIdle();
        drainMain();
    }

    std::filesystem::path volume() const { return dir.path() / "media" / "KTR-M700"; }
    QString volumeText() const { return QString::fromStdString(volume().string()); }

    // The device is mounted, without the watcher telling anyone.
    void plugIn(std::int64_t total = 8'000'000'000, std::int64_t free = 3'500'000'000)
    {
        mounts.mounts.push_back({volumeText(), true, total, free});
    }

    DevicePanelServices services()
    {
        return {defaults,
                notifications,
                mounts,
                [this] { return mounts.mounts; },
                watcher,
                folders,
                [this] { ++refreshes; },
                [this](const std::filesystem::path& root) { ejected.push_back(root); },
                network,
                server.url(QStringLiteral("/resource/fw20/firmware_all_3.json")).toString().toStdString(),
                (server.address() + QStringLiteral("/resource/fw20")).toStdString(),
                downloads,
                *alerts,
                [this] { return conversionAvailable; }};
    }

    // What the panel's imports work with: the real exporter and the store, the cache in the temp folder.
    DataTransferServices importServices()
    {
        return {defaults, notifications, processing, exporter, scheduler, writer, *alerts, dir.path() / "cache",
                [this] { return mounts.mounts; }};
    }

    TavoInfoViewController& makePanel()
    {
        panel = std::make_unique<TavoInfoViewController>(services(), importServices(), views);
        panel->resize(640, 480);
        return *panel;
    }

    // Shows the panel and waits until its refresh and firmware check are over.
    TavoInfoViewController& showPanel()
    {
        if (!panel)
            makePanel();
        panel->show();
        settle();
        return *panel;
    }

    // Runs what is queued on the main thread, and what that queues in turn, up to now.
    static void drainMain()
    {
        bool reached = false;
        platform::postToMain([&reached] { reached = true; });
        quorvel::test::processEventsUntil([&reached] { return reached; });
    }

    // Until the firmware check is answered and the steps queued behind each other have run: a refresh
    // queues its box switch, a wipe's end queues a refresh, no chain is longer.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            EXPECT_TRUE(quorvel::test::processEventsUntil(
                [this] { return !panel || !panel->logic().isCheckingFirmware(); }));
            drainMain();
        }
    }

    const DevicePanelState& state() { return panel->logic().state(); }
    bool flag(const char* key) const { return defaults.boolForKey(key); }
    int listRequests() const { return server.received("GET", "/resource/fw20/firmware_all_3.json").size(); }

    // Before the server and the access manager, which need the application.
    QApplication& application = quorvel::test::widgetApplication();
    store::test::TempDir dir;
    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher watcher{mounts};
    fakes::FakeHttpServer server;
    fakes::FakeHttpResponse listAnswer = firmwareList("1.0.5");
    QNetworkAccessManager network;
    DeviceDataFolders folders{notifications};
    bool conversionAvailable = true;  // the media plugin is there
    FirmwareDownloads downloads{network, *alerts};
    std::atomic<bool> processing{false};
    M4aExporter exporter;
    platform::ManualScheduler scheduler;
    DatabaseStrokeWriter writer;
    int refreshes = 0;
    std::vector<std::filesystem::path> ejected;
    // Without the import sheet unless a test registers it.
    shell::StoryboardFactory views;
    std::unique_ptr<TavoInfoViewController> panel;
};

} // namespace quorvel::recorder::test
