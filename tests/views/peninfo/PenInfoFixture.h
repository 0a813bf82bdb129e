#pragma once

#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/PenPackets.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "pen/hub/ZorPenHelper.h"
#include "pen/parser/PenCommParser.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/window/RightItemHost.h"
#include "shell/window/Sheet.h"
#include "shell/window/StoryboardFactory.h"
#include "store/StoreFixture.h"
#include "views/peninfo/PenInfoSplitViewController.h"

#include <QMainWindow>
#include <QPointer>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The pen information panel's world: the view factory with the real panel and stand-ins for the
// management panel and the three pen sheets, a right item in a main window, scripted alerts, an
// in-memory credential store, virtual time, the main queue pumped by hand and scripted pens behind
// real parsers in the hub.
namespace quorvel::test {

// A pen sheet standing in for the real one: the test reads what it was told and ends it.
class RecordingSheet final : public shell::Sheet {
public:
    explicit RecordingSheet(const char* identifier) : shell::Sheet(nullptr, QString::fromLatin1(identifier)) {}
    QString field(const char* name) const { return property(name).toString(); }
};

// One scripted pen behind a real parser, registered in the hub.
struct ScriptedPen {
    std::shared_ptr<fakes::FakePen> pen;
    std::shared_ptr<pen::PenCommParser> parser;
    std::shared_ptr<fakes::FakePenLock> lock;
};

class PenInfoTest : public store::test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        widgetApplication();
        queue = std::make_unique<platform::ManualMainQueue>();
        defaults.set("lastLoginAccount", std::string(account));
        views::registerPenInfoMaker(storyboard, services());
        storyboard.registerMaker(shell::storyboard::managementSVC, [] { return new QWidget; });
        for (const auto identifier : {shell::storyboard::penNameSettingVC, shell::storyboard::passwordSettingVC,
                                      shell::storyboard::penOfflineDataTransferVC})
            storyboard.registerMaker(identifier, [this, identifier] {
                auto* sheet = new RecordingSheet(identifier.data());
                sheets.emplace_back(sheet);
                return sheet;
            });
        window = std::make_unique<QMainWindow>();
        host = new shell::RightItemHost(
            [this](std::string_view identifier) { return storyboard.instantiate(identifier); });
        window->setCentralWidget(host);
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        for (const ScriptedPen& each : pens)
            hub->penDisconnected(each.pen->macAddress());
        parsingQueue.waitUntilIdle();
        for (const auto& sheet : sheets)
            delete sheet.data();
        window.reset();
        QCoreApplication::processEvents();
        queue.reset();
        StoreTest::TearDown();
    }

    views::PenInfoServices services()
    {
        return {notifications, defaults, scheduler, *hub, *credentials, *alerts, storyboard, network, firmwareBase, {}};
    }

    // The panel of this pen, put in the right item of the shown window.
    views::PenInfoSplitViewController& showPanel(const std::string& mac)
    {
        host->install(shell::storyboard::penInfoSVC, [mac](QWidget& made) {
            static_cast<views::PenInfoSplitViewController&>(made).setPenInfoMac(mac);
        });
        window->show();
        return panel();
    }
    views::PenInfoSplitViewController& panel() { return *qobject_cast<views::PenInfoSplitViewController*>(host->panel()); }

    // A pen that answered its version (with this firmware) and is authorised, unless it uses a password.
    ScriptedPen& connectPen(const std::string& mac, const std::string& firmware = "1.02", bool locked = false)
    {
        ScriptedPen scripted;
        scripted.pen = fakes::FakePen::create(parsingQueue, {.macAddress = mac});
        scripted.lock = fakes::FakePenLock::install(*scripted.pen, {.locked = locked});
        scripted.pen->onRequest(pen::CMD::VERSION_INFO, [firmware](pen::ByteSpan) -> std::vector<pen::Bytes> {
            pen::Bytes payload(64, 0);
            std::memcpy(payload.data(), "ZorPen", 6);
            std::memcpy(payload.data() + 16, firmware.data(), std::min<std::size_t>(16, firmware.size()));
            std::memcpy(payload.data() + 32, "2.18", 4);
            payload[56] = 1;
            return {fakes::packets::answer(pen::CMD::RES_VERSION_INFO, 0, payload)};
        });
        scripted.parser = pen::PenCommParser::create(pen::PenConnectingType::BT, scripted.pen, "1.0.0");
        scripted.pen->attach(scripted.parser);
        hub->registerPen(mac, pen::PenLink{scripted.pen, scripted.parser, "Zor Pen"});
        scripted.parser->requestVersionInfo(mac);
        settle([&] { return scripted.parser->penVersionInfo().has_value(); });
        if (!locked)
            settle([&] { return hub->isAuthorized(scripted.pen); });
        pens.push_back(scripted);
        return pens.back();
    }
    // Lets the pens' queue and the main thread run until the condition holds.
    template <typename Condition>
    bool settle(Condition condition)
    {
        return processEventsUntil([&] {
            parsingQueue.waitUntilIdle();
            queue->pump();
            return condition();
        });
    }
    static pen::PenSettingStruct setting(int battery, int memory, bool charging = false)
    {
        pen::PenSettingStruct value;
        value.battLevel = static_cast<std::uint8_t>(battery);
        value.memoryUsed = static_cast<std::uint8_t>(memory);
        value.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
        return value;
    }
    RecordingSheet* lastSheet() const { return sheets.empty() ? nullptr : sheets.back().data(); }

    static constexpr std::string_view account = "u1";
    std::unique_ptr<platform::ManualMainQueue> queue;
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<shell::CredentialStore> credentials = shell::CredentialStore::makeInMemory();
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    // The real information panel and the stand-ins.
    shell::StoryboardFactory storyboard;
    platform::SerialQueue parsingQueue{"pen_info_parsing"};
    std::vector<ScriptedPen> pens;
    QNetworkAccessManager* network = nullptr;
    std::string firmwareBase;
    std::unique_ptr<QMainWindow> window;
    shell::RightItemHost* host = nullptr;
    std::vector<QPointer<RecordingSheet>> sheets;
};

} // namespace quorvel::test
