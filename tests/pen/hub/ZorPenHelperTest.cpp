/*
 * Tests ZorPenHelper, the hub that routes pen messages from transports to closures. Bench
 * registers one Bluetooth pen and installs a closure for each event that logs a line into events.
 * Each test drives the hub through handlePenMessage, penDot, penHoverDot, keepOfflineData,
 * registerPen or penDisconnected, then compares the logged lines, traces, parser calls and hub
 * state. Messages pass only from a controller of the reported kind, and offline data and dots pass
 * only from an authorised pen; registering a new transport under a known MAC replaces the old
 * entry and its authorisation.
 */
#include "pen/hub/HubTestSupport.h"

#include "fakes/TraceCapture.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/LocalizedFormat.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quorvel;
using namespace quorvel::pen;
using namespace quorvel::pen::testing;
using quorvel::platform::formatWithInteger;

namespace {

using Kind = ZorPenMessage::Kind;

// A hub with one registered Bluetooth pen, whose closures write what they receive into `events`.
struct Bench {
    // Runs after every member below is initialised, so the hub, the fake transport and the parser
    // exist when the pen is registered.
    Bench()
    {
        hub->registerPen(transport->macAddress(), PenLink{transport, parser, "Pen-A"});
    }

    void installClosures()
    {
        // Closures may run on another thread, so the log is guarded by the mutex.
        auto add = [this](std::string event) {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        };
        auto typeName = [](PenConnectingType type) { return type == PenConnectingType::BT ? "BT" : "HID"; };
        hub->penAuthorizedDelegate.set([=](bool ok, PenConnectingType type, const ZorPenHelper::Controller& controller) {
            add(std::string("authorized ") + (ok ? "true " : "false ") + typeName(type) + " " + controller->macAddress());
        });
        hub->penSettingDelegate.set([=](const PenSettingStruct& s) { add("setting " + std::to_string(s.maxPressure)); });
        hub->dotDelegate.set([=](const Dot& dot, PenConnectingType type, const ZorPenHelper::Controller& controller) {
            add("dot " + std::to_string(dot.x) + " " + typeName(type) + " " + controller->macAddress());
        });
        hub->hoverDelegate.set([=](const Dot&, PenConnectingType, const ZorPenHelper::Controller&) { add("hover"); });
        hub->passwordChangeDelegate.set([=](bool ok) { add(std::string("passwordChange ") + (ok ? "true" : "false")); });
        hub->offlinenoteDelegate.set([=](const OfflineNoteList& list, const std::string& mac) {
            add("notes " + mac + " " + std::to_string(list.notes.size()));
        });
        hub->offlinepageDelegate.set([=](const OfflinePageList& list, const std::string& mac) {
            add("pages " + mac + " " + std::to_string(list.page.size()));
        });
        // Captures this rather than a copy, so it answers with keepsOfflineData as it is when the
        // data arrives.
        hub->offlinedataDelegate.set([add, this](const OffLineData& data, const std::string& mac) {
            add("data " + mac + " " + std::to_string(data.strokeArray.size()));
            return keepsOfflineData;
        });
        hub->offlinestatusDelegate.set([=](float percent) { add("offlineStatus " + std::to_string(int(percent))); });
        hub->fwUpdateSuccessDelegate.set([=](bool ok) { add(std::string("fwSuccess ") + (ok ? "true" : "false")); });
        hub->penFWUpgradePerDelegate.set([=](float percent) { add("fwPercent " + std::to_string(int(percent))); });
        hub->fwUpdateStartErrorDelegate.set([=](int errorCode) { add("fwStartError " + std::to_string(errorCode)); });
    }

    void authorize() { hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, transport); }

    // Returns and clears the log, so each call sees only events since the previous one.
    std::vector<std::string> takeEvents()
    {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }

    fakes::TraceCapture traces;
    FreshUserDefaults defaults;
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeRegisteredPens> registeredPens = std::make_shared<FakeRegisteredPens>();
    platform::NotificationCenter notifications;
    // Built after shell, registeredPens, defaults and notifications, which it and its profile
    // helper take.
    std::shared_ptr<ZorPenHelper> hub = std::make_shared<ZorPenHelper>(
        shell, std::make_shared<PenProfileHelper>(registeredPens, defaults.shared(), &notifications), defaults.shared(),
        &notifications);
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeParser> parser = std::make_shared<FakeParser>();
    std::mutex mutex;
    std::vector<std::string> events;
    bool keepsOfflineData = true; // what the offline-data closure answers
};

OfflineNoteList twoNotes()
{
    OfflineNoteList list;
    list.notes = {{3, 27, 600}, {3, 27, 601}};
    return list;
}

Dot dotAt(float x)
{
    Dot dot;
    dot.isValid = true;
    dot.x = x;
    return dot;
}

} // namespace

TEST(ZorPenHelper, HandlesEachMessageAsItsCaseSays)
{
    PenPasswordStruct retry10;
    retry10.retryCount = 10;
    PenSettingStruct setting;
    setting.maxPressure = 1023;
    OfflinePageList pages;
    pages.page = {1, 2, 3};
    OffLineData chunk;
    chunk.strokeArray.resize(1);
    const std::string mac = "a1b2c3d4e5f6";

    // A maxPressure of 255 and a retryCount of 0 are what the hub holds when no message has
    // changed them.
    struct Case {
        const char* what;
        ZorPenMessage message;
        // authorized and closures default to true; authorisation happens before the closures are
        // installed, so its own event never appears in events.
        bool authorized = true;
        bool closures = true;
        PenConnectingType reportedAs = PenConnectingType::BT;
        std::vector<std::string> events;
        const char* trace = "";
        int maxPressure = 255;
        int retryCount = 0;
    };
    // Password request, settings and password-change messages are handled without authorisation,
    // while note lists and stored data from a pen not authorised are dropped with a trace; a
    // message reported as HID from this Bluetooth transport is dropped before any case runs.
    const Case cases[] = {
        {"a password request with retry count 10 still says not authorised", ZorPenMessage::penPasswordRequest(retry10),
         false, true, PenConnectingType::BT, {"authorized false BT " + mac}, "retry count = 10...", 255, 10},
        {"settings without a settings closure still update maxPressure", ZorPenMessage::penSettingInfo(setting), false,
         false, PenConnectingType::BT, {}, "---------- PEN_SETTING_INFO ----------", 1023},
        {"settings reach their closure", ZorPenMessage::penSettingInfo(setting), false, true, PenConnectingType::BT,
         {"setting 1023"}, "", 1023},
        {"a failed password change reports false", ZorPenMessage::passwordSetupFailure({}), false, true,
         PenConnectingType::BT, {"passwordChange false"}},
        {"a password change reports true", ZorPenMessage::passwordSetupSuccess({}), false, true, PenConnectingType::BT,
         {"passwordChange true"}},
        {"a setup failure is only traced", ZorPenMessage::penSetupFailure(ErrorCode::Fail), true, true,
         PenConnectingType::BT, {}, "• ErrorCode:  1"},
        {"a note list goes with the pen's MAC address", ZorPenMessage::offlineDataNoteList(twoNotes()), true, true,
         PenConnectingType::BT, {"notes " + mac + " 2"}, "• Notes:  2"},
        {"a note list without its closure is only traced", ZorPenMessage::offlineDataNoteList(twoNotes()), true, false,
         PenConnectingType::BT, {}, "---------- OFFLINE_DATA_NOTE_LIST ----------"},
        {"a page list goes with the pen's MAC address", ZorPenMessage::offlineDataPageList(pages), true, true,
         PenConnectingType::BT, {"pages " + mac + " 3"}},
        {"stored data", ZorPenMessage::offlineDataSendSuccess(chunk), true, true, PenConnectingType::BT,
         {"data " + mac + " 1"},
         "• OffData StrokeCount:  1"},
        {"stored-data progress", ZorPenMessage::offlineDataSendStatus(40.0f), true, true, PenConnectingType::BT,
         {"offlineStatus 40"}},
        {"firmware progress", ZorPenMessage::penFwUpgradeStatus(50.0f), true, true, PenConnectingType::BT,
         {"fwPercent 50"}, "• Percentage:  50"},
        {"firmware success", ZorPenMessage::of(Kind::PEN_FW_UPGRADE_SUCCESS), true, true, PenConnectingType::BT,
         {"fwSuccess true"}},
        {"a firmware failure reports false", ZorPenMessage::of(Kind::PEN_FW_UPGRADE_FAILURE), true, true,
         PenConnectingType::BT, {"fwSuccess false"}, "• Message:  PEN_FW_UPGRADE_FAILURE"},
        {"a firmware start answered with an error code reports the code alone",
         ZorPenMessage::penFwUpgradeStartError(5), true, true, PenConnectingType::BT, {"fwStartError 5"},
         "• Error code:  5"},
        {"a stored-data failure has its own banner", ZorPenMessage::of(Kind::OFFLINE_DATA_SEND_FAILURE), true, true,
         PenConnectingType::BT, {}, "---------- OffLineData OFFLINE_DATA_SEND_FAILURE ----------"},
        {"a duplicate-connection failure is not handled", ZorPenMessage::of(Kind::PEN_CONNECTION_FAILURE_BTDUPLICATE),
         true, true, PenConnectingType::BT, {}, "---------- Undefined MSG. needs implement ----------"},
        {"stored notes of a pen not authorised are dropped", ZorPenMessage::offlineDataNoteList(twoNotes()), false,
         true, PenConnectingType::BT, {}, "OFFLINE_DATA_NOTE_LIST of a pen that is not authorised"},
        {"stored data of a pen not authorised is dropped", ZorPenMessage::offlineDataSendSuccess(chunk), false, true,
         PenConnectingType::BT, {}, "not authorised"},
        {"a Bluetooth message from a dongle controller is dropped", ZorPenMessage::passwordSetupSuccess({}), true, true,
         PenConnectingType::HID, {}, "penMessage controller is not HIDDongleController... return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        if (c.authorized)
            bench.authorize();
        if (c.closures)
            bench.installClosures();
        // The transport passed is always the bench's Bluetooth one; only the reported kind varies.
        bench.hub->handlePenMessage(c.message, c.reportedAs, bench.transport);
        EXPECT_EQ(bench.takeEvents(), c.events);
        // An empty trace string means the case checks no trace.
        if (*c.trace) {
            EXPECT_TRUE(bench.traces.contains(c.trace));
        }
        // Checked for every case, so a message that should leave maxPressure or the retry count
        // alone fails the test if it changes them.
        EXPECT_EQ(bench.hub->maxPressure(), c.maxPressure);
        EXPECT_EQ(bench.hub->passwordRetryCount(), c.retryCount);
    }
}

TEST(ZorPenHelper, StoredDataIsKeptOnlyWhenTheClosureOfAnAuthorisedPenSaysSo)
{
    OffLineData chunk;
    chunk.strokeArray.resize(2);
    struct Case {
        const char* what;
        bool authorized;
        bool closure;
        bool closureKeeps;
        PenConnectingType reportedAs;
        bool kept;
        std::vector<std::string> events;
    };
    // Only an authorised pen reported as BT, with a closure installed, gets the closure's answer;
    // every other case returns false without calling the closure.
    const Case cases[] = {
        {"the closure keeps the chunk", true, true, true, PenConnectingType::BT, true, {"data a1b2c3d4e5f6 2"}},
        {"the closure could not keep it", true, true, false, PenConnectingType::BT, false, {"data a1b2c3d4e5f6 2"}},
        {"no closure installed", true, false, true, PenConnectingType::BT, false, {}},
        {"a pen that is not authorised", false, true, true, PenConnectingType::BT, false, {}},
        {"a controller of the other kind", true, true, true, PenConnectingType::HID, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        if (c.authorized)
            bench.authorize();
        bench.keepsOfflineData = c.closureKeeps;
        if (c.closure)
            bench.installClosures();
        // Clears anything logged so far, so only the data event is compared.
        bench.takeEvents();
        EXPECT_EQ(bench.hub->keepOfflineData(chunk, c.reportedAs, bench.transport), c.kept);
        EXPECT_EQ(bench.takeEvents(), c.events);
    }
}

TEST(ZorPenHelper, DropsAMessageWhoseControllerIsOfTheOtherKindOrGone)
{
    Bench bench;
    bench.installClosures();
    // A dongle transport under the same MAC: the message claims BT, but the transport's own kind
    // is HID.
    const auto dongle = std::make_shared<FakeTransport>("a1b2c3d4e5f6", PenConnectingType::HID);
    bench.hub->handlePenMessage(ZorPenMessage::passwordSetupSuccess({}), PenConnectingType::BT, dongle);
    bench.hub->handlePenMessage(ZorPenMessage::passwordSetupSuccess({}), PenConnectingType::BT, nullptr);
    // Even an authorisation from it is dropped, so no usingAllNote reaches the registered parser.
    bench.hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, dongle);
    EXPECT_TRUE(bench.takeEvents().empty());
    EXPECT_TRUE(bench.traces.contains("penMessage controller is not PeripheralHelper... return"));
    EXPECT_TRUE(bench.parser->calls().empty());
}

TEST(ZorPenHelper, RegisteringUnderTheSameMacKeepsOneEntryTheNewer)
{
    Bench bench;
    const auto second = std::make_shared<FakeTransport>();
    const auto secondParser = std::make_shared<FakeParser>();
    // Same MAC as the bench's pen.
    bench.hub->registerPen(second->macAddress(), PenLink{second, secondParser, "Pen-A"});

    const auto pens = bench.hub->pensDict();
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens.begin()->second.transport, second);
    EXPECT_EQ(bench.hub->pen()->transport, second);
    EXPECT_TRUE(bench.traces.contains("pensDict count :  1"));
    // Both parsers report to the hub; the hub takes the newer pen's reports as that pen's.
    EXPECT_EQ(secondParser->penDelegate(), bench.hub);
    EXPECT_EQ(bench.parser->penDelegate(), bench.hub);
    bench.hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, second);
    // Authorising the newer transport asks its own parser, not the first.
    EXPECT_EQ(secondParser->calls(), std::vector<std::string>{"usingAllNote"});

    // A different MAC adds a second entry, even with no parser.
    bench.hub->registerPen("ffeeddccbbaa", PenLink{std::make_shared<FakeTransport>("ffeeddccbbaa"), nullptr, ""});
    EXPECT_EQ(bench.hub->pensDict().size(), 2u);
}

TEST(ZorPenHelper, AuthorisationAsksThePenToUseAllNotes)
{
    Bench bench;
    bench.installClosures();
    PenVersionInfo version;
    version.deviceName = "ZP-100";
    bench.parser->versionInfo = version;
    // Authorisation reports to the closure, asks the parser to use all notes and traces the device
    // name from the parser's version info.
    bench.authorize();
    EXPECT_EQ(bench.takeEvents(), std::vector<std::string>{"authorized true BT a1b2c3d4e5f6"});
    EXPECT_EQ(bench.parser->calls(), std::vector<std::string>{"usingAllNote"});
    EXPECT_TRUE(bench.traces.contains("DeviceName:  ZP-100"));

    // A pen that was never registered is reported authorised, but the hub has no parser to ask.
    const auto stranger = std::make_shared<FakeTransport>("0a0b0c0d0e0f");
    bench.hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, stranger);
    EXPECT_EQ(bench.takeEvents(), std::vector<std::string>{"authorized true BT 0a0b0c0d0e0f"});
    // Still one call, because the registered parser belongs to another MAC.
    EXPECT_EQ(bench.parser->calls().size(), 1u);
}

TEST(ZorPenHelper, DotsPassOnlyWhileTheirPenIsAuthorised)
{
    Bench bench;
    bench.installClosures();
    // Each delivery sends one dot and one hover, so an authorised pen logs two events per call.
    auto deliver = [&](const std::shared_ptr<PenTransport>& controller, float x) {
        bench.hub->penDot(dotAt(x), PenConnectingType::BT, controller);
        bench.hub->penHoverDot(dotAt(x), PenConnectingType::BT, controller);
    };
    deliver(bench.transport, 1);
    // A null controller is dropped like an unauthorised one.
    deliver(nullptr, 2);
    EXPECT_TRUE(bench.takeEvents().empty());

    bench.authorize();
    bench.takeEvents();
    deliver(bench.transport, 3);
    EXPECT_EQ(bench.takeEvents(), (std::vector<std::string>{"dot 3.000000 BT a1b2c3d4e5f6", "hover"}));

    // A new transport under the same MAC ends the authorisation of the old and starts without one.
    const auto replacement = std::make_shared<FakeTransport>();
    bench.hub->registerPen(replacement->macAddress(), PenLink{replacement, std::make_shared<FakeParser>(), ""});
    // The old transport no longer matches the entry, and the new one is not authorised yet.
    deliver(bench.transport, 4);
    deliver(replacement, 5);
    EXPECT_TRUE(bench.takeEvents().empty());

    bench.hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, replacement);
    bench.takeEvents();
    deliver(replacement, 6);
    EXPECT_EQ(bench.takeEvents().size(), 2u);

    // Disconnecting by MAC ends the authorisation.
    bench.hub->penDisconnected(replacement->macAddress());
    deliver(replacement, 7);
    EXPECT_TRUE(bench.takeEvents().empty());
    EXPECT_TRUE(bench.traces.contains("penDot of a pen that is not authorised... return"));
}

TEST(ZorPenHelper, LowBatteryPostsTheTimerRestartAndAlertsOnlyWhenSwitchedOn)
{
    // Each pass uses a fresh bench and defaults, so one pass's setting does not leak into the
    // other.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "alert on" : "alert off");
        Bench bench;
        platform::ManualMainQueue mainQueue;
        bench.defaults->set("isBattryLevelNotiOn", on);
        bench.authorize();
        int restarts = 0;
        platform::ScopedObserver observer(bench.notifications, "restartBatteryLevelTimer",
                                          [&](const platform::Notification&) { ++restarts; });

        bench.hub->handlePenMessage(ZorPenMessage::eventLowBattery(15), PenConnectingType::BT, bench.transport);
        // The timer restart is posted at once, whatever the setting.
        EXPECT_EQ(restarts, 1);
        EXPECT_TRUE(bench.shell->events().empty()); // nothing before the main queue runs
        EXPECT_TRUE(bench.traces.contains("---------- Low Battery ----------"));
        EXPECT_TRUE(bench.traces.contains("• Battery Level:  15"));

        // Alert and sound come only from the queued main-queue work and only when the setting is
        // on; the alert text is the localised format filled with the level 15.
        mainQueue.pump();
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"alert Battery low: 15%", "sound lowBattery"} : std::vector<std::string>{};
        EXPECT_EQ(bench.shell->events(), expected);
    }
}

TEST(ZorPenHelper, ProfileAnswersGoToTheProfileHelperWithTheirPen)
{
    Bench bench;
    bench.authorize();
    ProfileStruct answer;
    answer.isValid = true;
    answer.profileType = ProfileType::Info;
    answer.status = ProfileStatus::None;
    bench.hub->handlePenMessage(ZorPenMessage::penProfile(answer), PenConnectingType::BT, bench.transport);
    // Info with None means no profile, so the helper asks the bench's parser to create one.
    EXPECT_EQ(bench.parser->calls().back(), "profile 1"); // create

    // The answer of a pen the hub does not know has no pen to continue with.
    const auto stranger = std::make_shared<FakeTransport>("0a0b0c0d0e0f");
    bench.hub->handlePenMessage(ZorPenMessage::of(Kind::PEN_AUTHORIZED), PenConnectingType::BT, stranger);
    bench.hub->handlePenMessage(ZorPenMessage::penProfile(answer), PenConnectingType::BT, stranger);
    // The count stays at two, usingAllNote and the create: the stranger is authorised but has no
    // registered pen, so its answer sends nothing.
    EXPECT_EQ(bench.parser->calls().size(), 2u);
}

TEST(ZorPenHelper, AClosureMayReplaceItselfWhileItRuns)
{
    Bench bench;
    bench.authorize();
    int first = 0;
    int second = 0;
    // Setting the holder from inside its own closure is allowed; the new closure takes effect from
    // the next dot.
    bench.hub->dotDelegate.set([&](const Dot&, PenConnectingType, const ZorPenHelper::Controller&) {
        ++first;
        bench.hub->dotDelegate.set([&](const Dot&, PenConnectingType, const ZorPenHelper::Controller&) { ++second; });
    });
    bench.hub->penDot(dotAt(1), PenConnectingType::BT, bench.transport);
    bench.hub->penDot(dotAt(2), PenConnectingType::BT, bench.transport);
    // Each closure ran exactly once, because the replacement did not run for the dot that
    // installed it.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(PenHubShell, FormatsTheLocalisedTextWithTheLevel)
{
    // %d and %ld take the integer, and %% becomes a percent sign.
    EXPECT_EQ(formatWithInteger("Battery low: %d%%", 15), "Battery low: 15%");
    EXPECT_EQ(formatWithInteger("%ld left", 7), "7 left");
    // A positional %1$d takes the integer, and %@ yields nothing.
    EXPECT_EQ(formatWithInteger("%1$d%% %@", 7), "7% ");
    // Text with no integer specifier comes back unchanged, stray % included.
    EXPECT_EQ(formatWithInteger("%s and %", 7), "%s and %");
    EXPECT_EQ(formatWithInteger("no number", 7), "no number");
}
