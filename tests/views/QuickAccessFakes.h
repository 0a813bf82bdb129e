/*
 * PanelWorld keeps one instance of every service the quick-access split view needs and hands them
 * out by reference through services(), so each panel built from one world shares its notification
 * center, defaults, scheduler, pen hub and mounts. The mount table is a plain vector.
 * FakeVolumeWatcher edits it and then passes the whole list to update(), and FakeMounts derives
 * its storage answers from the same list, so both stay in step. The pen-list and box recorders
 * append to one PanelLog, so a test can check the order of list operations and box actions
 * together.
 */
#pragma once

#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/LeftPanelPorts.h"
#include "shell/VolumeWatcher.h"
#include "views/QuickAccessSplitViewController.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Stand-ins for everything the quick-access panel reaches: a mount table the test changes, a
// watcher it drives, and recorders of what the panel hands to the bridge, the live-stroke handler,
// the pens list and the boxes.
namespace quorvel::test {

class FakeMounts final : public store::TavoStorageSource {
public:
    // Edited directly or through FakeVolumeWatcher; each query recomputes from it, so no answer is
    // cached.
    std::vector<store::MountedVolume> mounts;
    std::optional<std::vector<store::ZorStorageInfoData>> tavoStorageInfoList() const override
    {
        return store::tavoStorageInfoListFrom(mounts);
    }
    bool isTavoVolumeMounted() const override { return store::isTavoVolumeMountedFrom(mounts); }
};

// Reports what the test sets, as the system's watcher would.
class FakeVolumeWatcher final : public shell::VolumeWatcher {
public:
    explicit FakeVolumeWatcher(FakeMounts& table) : table_(table) {}
    std::vector<store::MountedVolume> currentMounts() const override { return known(); }
    void mount(const char* path)
    {
        // Adds to the shared table first, then passes the whole table to update().
        table_.mounts.push_back({QString::fromUtf8(path), true, 1000, 500});
        update(table_.mounts);
    }
    void unmount(const char* path)
    {
        // Removes every entry with that root path, so a path mounted twice is gone after one
        // unmount. An unknown path changes nothing in the table but still calls update().
        std::erase_if(table_.mounts, [&](const store::MountedVolume& m) { return m.rootPath == QLatin1String(path); });
        update(table_.mounts);
    }

private:
    // A reference, so the table must outlive the watcher; PanelWorld declares mounts before
    // volumes, so volumes is destroyed first.
    FakeMounts& table_;
};

struct RecordingBridge final : shell::BridgeServer {
    std::vector<std::uint16_t> starts;
    // Only records each port asked for.
    void startWebSocketServer(std::uint16_t port) override { starts.push_back(port); }
};

struct RecordingLiveStrokes final : shell::LiveStrokeInput {
    struct Received {
        float x = 0;
        pen::PenConnectingType type = pen::PenConnectingType::BT;
        std::thread::id thread;
    };
    // Guards dots, and each entry keeps the calling thread's id, so a test can check which thread
    // delivered every dot.
    std::mutex mutex;
    std::vector<Received> dots;
    void handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType type, const pen::ZorPenHelper::Controller&) override
    {
        std::lock_guard lock(mutex);
        dots.push_back({dot.x, type, std::this_thread::get_id()});
    }
};

// One log for the list operations and the box actions, in call order.
struct PanelLog {
    std::vector<std::string> entries;
    // Counts exact matches only, so "select" and "select a1" are different entries.
    int count(const std::string& entry) const { return static_cast<int>(std::count(entries.begin(), entries.end(), entry)); }
};

struct RecordingPenList final : views::QuickAccessPenList {
    // Keeps a reference, so the log must outlive every list made from it.
    explicit RecordingPenList(PanelLog& log) : log(log) {}
    PanelLog& log;
    void seperateMyConnctedPenData() override { log.entries.push_back("seperate"); }
    void layoutPenTable() override { log.entries.push_back("layout"); }
    void rebuildMyConnectedPenList() override { log.entries.push_back("rebuild"); }
    void reloadRows() override { log.entries.push_back("reload"); }
    // The mac is part of the entry, so tests must look for the whole string.
    void selectPenRow(const std::string& mac) override { log.entries.push_back("select " + mac); }
    void tableViewSelectionRemover() override { log.entries.push_back("remover"); }
};

struct RecordingBoxActions final : views::QuickAccessBoxActions {
    explicit RecordingBoxActions(PanelLog& log) : log(log) {}
    PanelLog& log;
    void quorvelBoxViewClickAction() override { log.entries.push_back("quorvelBox"); }
    void tavoBoxViewClickAction() override { log.entries.push_back("tavoBox"); }
    void settingBoxViewClickAction() override { log.entries.push_back("settingBox"); }
    void csCenterBoxViewClickAction() override { log.entries.push_back("csCenterBox"); }
    void ombrithBoxClickAction() override { log.entries.push_back("ombrithBox"); }
    void ombrithHelpImageButtonAction() override { log.entries.push_back("ombrithHelp"); }
    // One entry per hover change, told apart by direction.
    void ombrithBoxHovered(bool entered) override { log.entries.push_back(entered ? "hover in" : "hover out"); }
};

// The services of one program run: each panel made from them records into the same log.
struct PanelWorld {
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    FakeMounts mounts;
    FakeVolumeWatcher volumes{mounts};
    RecordingBridge bridge;
    RecordingLiveStrokes liveStrokes;
    PanelLog log;

    // Every call returns references to the same members, so the world must outlive any panel built
    // from it. The two makers give each new panel its own recorder, and all of them write into the
    // one log.
    views::QuickAccessServices services()
    {
        return {notifications,
                defaults,
                scheduler,
                *hub,
                mounts,
                volumes,
                bridge,
                liveStrokes,
                [this](views::QuickAccessSplitViewController&) { return std::make_unique<RecordingPenList>(log); },
                [this](views::QuickAccessSplitViewController&) { return std::make_unique<RecordingBoxActions>(log); }};
    }
};

} // namespace quorvel::test
