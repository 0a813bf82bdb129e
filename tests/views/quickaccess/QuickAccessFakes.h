/*
 * Turns every call the quick-access panel makes into its pens list and its box actions into a text
 * entry in one shared PanelLog, so a test reads a single call order across both. PanelWorld owns
 * the rest of one run's services. services() hands out references to them, together with factories
 * that make recorders writing into that log. The factories capture the world by pointer and the
 * services refer to its members, so a PanelWorld must outlive every panel built from it.
 */
#pragma once

#include "fakes/FakeVolumes.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include <memory>
#include <string>
#include <vector>

// Stand-ins for everything the quick-access panel reaches: the shared fakes of the mounts, the
// bridge and the live-stroke handler, and recorders of the pens list and the boxes.
namespace quorvel::test {

// One log for the list operations and the box actions, in call order.
struct PanelLog {
    std::vector<std::string> entries;
    // Counts exact matches only, so "select a1" is not counted as "select".
    int count(const std::string& entry) const { return static_cast<int>(std::count(entries.begin(), entries.end(), entry)); }
};

struct RecordingPenList final : views::QuickAccessPenList {
    explicit RecordingPenList(PanelLog& log) : log(log) {}
    PanelLog& log;
    void seperateMyConnctedPenData() override { log.entries.push_back("seperate"); }
    void layoutPenTable() override { log.entries.push_back("layout"); }
    void rebuildMyConnectedPenList() override { log.entries.push_back("rebuild"); }
    void reloadRows() override { log.entries.push_back("reload"); }
    // The MAC is part of the entry, so selections of different pens stay distinct.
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
    void setQuorvelClickUI() override { log.entries.push_back("quorvelLook"); }
    // One entry per hover change: "hover in" on entering and "hover out" on leaving.
    void ombrithBoxHovered(bool entered) override { log.entries.push_back(entered ? "hover in" : "hover out"); }
};

// The services of one program run: each panel made from them records into the same log.
struct PanelWorld {
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    fakes::FakeMounts mounts;
    // Built over mounts, which is declared first and so already exists.
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    std::shared_ptr<fakes::RecordingLiveStrokes> liveStrokes = std::make_shared<fakes::RecordingLiveStrokes>();
    PanelLog log;

    // Each call gives new factories, but every pens list and set of box actions they make writes
    // into the same log.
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
                [this](views::QuickAccessSplitViewController&) { return std::make_unique<RecordingBoxActions>(log); },
                nullptr,
                nullptr};
    }
};

} // namespace quorvel::test
