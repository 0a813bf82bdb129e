// Pen authorisation as tables: a callback and what the main thread reads, in; effects, out.
#include "app/connection/AuthorisationFlow.h"

#include "pen/hub/HubTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using Lines = std::vector<std::string>;
using End = CoordinatorShell::SheetEnd;

namespace {
// Pen MACs are twelve lower-case hex digits with no separators; kUuid is the device identifier the
// records expect to see.
const std::string kA = "a1b2c3d4e5f6";
const std::string kB = "0a0b0c0d0e0f";
const std::string kUuid = "A1:B2:C3:D4:E5:F6";
// The notices that handlePasswordSheetResponse adds, deferred, after whatever a sheet result does.
const std::string kEndNotices = "later { post stopPenConnectingAnimation; post enablePenSearchButton; }";

// Battery and memory are narrowed to uint8_t, so test values must stay within 0 to 255; the 150
// used below does.
pen::PenSettingStruct settings(int battery, int memoryUsed, bool charging = false, bool locked = true)
{
    pen::PenSettingStruct setting;
    setting.isValid = true;
    setting.lock = locked ? pen::PenSettingStruct::Lock::Lock : pen::PenSettingStruct::Lock::UnLock;
    setting.battLevel = static_cast<std::uint8_t>(battery);
    setting.memoryUsed = static_cast<std::uint8_t>(memoryUsed);
    setting.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
    return setting;
}

// Pen A being connected: registered, in the hub with healthy settings, the only disconnected pen.
AuthorisationState connecting()
{
    AuthorisationState state;
    state.connectingTryMac = kA;
    state.pending = PendingPen{kA, true, "Zor Pen", kUuid, true, false};
    state.pensDict = {{kA, settings(80, 10)}};
    state.hasWindow = true;
    // This panel makes a recorded pen post managementTableShouldReload; "penInfoSVC" makes it post
    // penListChanged instead.
    state.rightPanel = "managementSVC";
    // With kA the only disconnected pen, authorising it ends with a scan followed by a stop scan.
    state.disconnectedPens = {kA};
    state.isBattryLevelNotiOn = true;
    return state;
}

Lines authorised(const AuthorisationState& state)
{
    // A successful callback over Bluetooth with no controller and no retries; describe turns the
    // returned effects into comparable lines.
    return describe(penAuthorizeControl({true, pen::PenConnectingType::BT, nullptr, 0}, state));
}

Lines passwordRequest(int retryCount, const AuthorisationState& state, const effect::Controller& controller = nullptr,
                      pen::PenConnectingType type = pen::PenConnectingType::BT)
{
    // A password request: the callback did not succeed, and the retry count, controller and
    // connection type come from the caller.
    return describe(penAuthorizeControl({false, type, controller, retryCount}, state));
}

// The lines of an authorisation from the pen's record to the scan decision.
Lines recorded(Lines warnings = {})
{
    // The end notices come first, then the record and its identifier, then any warnings, then the
    // list reload, the profile, the authorised mark and the scan decision.
    Lines lines{"post stopPenConnectingAnimation", "post enablePenSearchButton", "connected " + kA,
                "uuid " + kA + " \"" + kUuid + "\""};
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    for (const char* line : {"post managementTableShouldReload", "profile a1b2c3d4e5f6", "authorised", "scan", "stop scan"})
        lines.emplace_back(line);
    return lines;
}
} // namespace

TEST(AuthorisationFlow, AnAuthorisedPenIsRecordedNoticedAndEndsItsAttempt)
{
    EXPECT_EQ(authorised(connecting()), recorded());

    // With the connection notice switched on, the sound and the notification come before every
    // other effect.
    auto noticed = connecting();
    noticed.notiWhenDeviceConnected = true;
    Lines expected = recorded();
    expected.insert(expected.begin(), {"sound connected", "notify {||Dialog_connectionSuccess}"});
    EXPECT_EQ(authorised(noticed), expected);

    // A new pen with no name is stored as "ZorSmartPen", and one with no device is stored with an
    // empty identifier. An existing pen with no device is marked connected with
    // "UnKnownUUIDString".
    const struct {
        const char* name;
        PendingPen pen;
        Lines record;
    } records[] = {
        {"a new pen without a name", {kA, true, std::nullopt, kUuid, false}, {"add pen " + kA + " \"ZorSmartPen\" \"" + kUuid + "\""}},
        {"a new pen without a device", {kA, false, std::nullopt, "", false}, {"add pen " + kA + " \"ZorSmartPen\" \"\""}},
        {"a new named pen", {kA, true, "Zor Pen 2", kUuid, false}, {"add pen " + kA + " \"Zor Pen 2\" \"" + kUuid + "\""}},
        {"an existing pen without a device", {kA, false, std::nullopt, "", true},
         {"connected " + kA, "uuid " + kA + " \"UnKnownUUIDString\""}},
    };
    for (const auto& c : records) {
        auto state = connecting();
        state.pending = c.pen;
        auto lines = authorised(state);
        // The first two lines are always the end notices, so each record is compared from index 2;
        // the assertion keeps the slice inside the vector.
        ASSERT_GE(lines.size(), 2 + c.record.size()) << c.name;
        EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 2 + static_cast<std::ptrdiff_t>(c.record.size())), c.record)
            << c.name;
    }
}

// A battery warning needs a level of 30 or less, no charging and the switch on, and it is followed
// by the low-battery sound. A storage warning needs 70 or more used and ignores the switch; it
// shows what is free, so 95 used gives 5, and 150 used is clamped to 0. Without a window neither
// warning appears. When both apply, the battery warning comes first.
TEST(AuthorisationFlow, BatteryAndStorageWarningsFollowTheLevelsTheSwitchAndTheWindow)
{
    const std::string battery30 = "sheet alert Dialog_batteryLow 30";
    const std::string lowSound = "sound lowBattery";
    const struct {
        const char* name;
        std::optional<pen::PenSettingStruct> setting;
        bool switchOn;
        bool window;
        Lines warnings;
    } cases[] = {
        {"battery 30", settings(30, 10), true, true, {battery30, lowSound}},
        {"battery 31", settings(31, 10), true, true, {}},
        {"battery 5 while charging", settings(5, 10, true), true, true, {}},
        {"battery 5 with the switch off", settings(5, 10), false, true, {}},
        // Nothing known of the pen: no level to warn of, and all its storage counts as free.
        {"settings unknown", std::nullopt, true, true, {}},
        {"storage 70 used", settings(80, 70), false, true, {"sheet alert Dialog_storageLow 30"}},
        {"storage 69 used", settings(80, 69), true, true, {}},
        {"storage above 100 used", settings(80, 150), true, true, {"sheet alert Dialog_storageLow 0"}},
        {"both", settings(12, 95), true, true,
         {"sheet alert Dialog_batteryLow 12", lowSound, "sheet alert Dialog_storageLow 5"}},
        {"both without a window", settings(12, 95), true, false, {}},
    };
    for (const auto& c : cases) {
        auto state = connecting();
        // Replacing the whole map leaves kA as the only entry, with or without settings.
        state.pensDict = {{kA, c.setting}};
        state.isBattryLevelNotiOn = c.switchOn;
        state.hasWindow = c.window;
        EXPECT_EQ(authorised(state), recorded(c.warnings)) << c.name;
    }
    // The pen missing from the hub is as unknown.
    auto missing = connecting();
    missing.pensDict.clear();
    EXPECT_EQ(authorised(missing), recorded());
}

TEST(AuthorisationFlow, TheListsReloadByTheRightPanelAndScanningGoesOnWhileAPenIsStillDisconnected)
{
    auto state = connecting();
    state.rightPanel = "penInfoSVC";
    state.disconnectedPens = {kA, kB};
    const Lines lines = authorised(state);
    // The reload follows the right panel, and because kB is still disconnected the scan is asked
    // for again instead of being stopped.
    EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
              (Lines{"post penListChanged", "profile " + kA, "authorised", "scan", "scan"}));

    // Without a pending pen: no record, no warning, the attempt still ends.
    state.pending.reset();
    state.disconnectedPens.clear();
    EXPECT_EQ(authorised(state),
              (Lines{"post stopPenConnectingAnimation", "post enablePenSearchButton", "authorised", "scan", "stop scan"}));
}

// An unlocked pen has its stored password removed before either branch runs. The sheet shows
// "none" because no controller is passed, which suggests its MAC comes from the controller.
TEST(AuthorisationFlow, AnUnlockedPenLosesItsKeyBeforeEitherBranch)
{
    auto state = connecting();
    state.pensDict = {{kA, settings(80, 10, false, false)}};
    Lines expected = recorded();
    expected.insert(expected.begin(), "remove password " + kA);
    EXPECT_EQ(authorised(state), expected);

    // Unlocked yet asking: the stored password is gone and the user is asked.
    state.storedPassword = "1234";
    // The unlocked branch removes the password once, and the request branch removes it again
    // before asking, so the stored "1234" is never sent.
    EXPECT_EQ(passwordRequest(0, state),
              (Lines{"remove password " + kA, "remove password " + kA, "password sheet BT none"}));
}

// At retry 0 a stored password is sent only if the pen is in the hub. With no stored password, or
// at any other retry count except 10, the key is removed and a sheet is shown. At exactly 10 the
// sheets end and the data-reset alert appears, while 11 asks again. Without a window nothing
// happens at all.
TEST(AuthorisationFlow, APasswordRequestSendsTheStoredPasswordOnceThenAsksUntilTheTenthRefusal)
{
    const auto transport = std::make_shared<pen::testing::FakeTransport>(kA);
    const std::string sheet = "password sheet BT " + kA;
    const struct {
        const char* name;
        int retryCount;
        std::optional<std::string> stored;
        bool inHub;
        bool window;
        Lines effects;
    } cases[] = {
        {"R 0 with a stored password", 0, "1234", true, true, {"send password BT " + kA}},
        {"R 0 with the pen missing from the hub", 0, "1234", false, true, {}},
        {"R 0 without a stored password", 0, std::nullopt, true, true, {"remove password " + kA, sheet}},
        {"R 1 with a stored password", 1, "1234", true, true, {"remove password " + kA, sheet}},
        {"R 10", 10, "1234", true, true, {"end sheets", "alert Dialog_passwordWrongInitPenData"}},
        {"R 11", 11, "1234", true, true, {"remove password " + kA, sheet}},
        {"no window", 0, "1234", true, false, {}},
        {"no window at R 10", 10, std::nullopt, true, false, {}},
    };
    for (const auto& c : cases) {
        auto state = connecting();
        state.storedPassword = c.stored;
        state.hasWindow = c.window;
        if (!c.inHub)
            state.pensDict.clear();
        EXPECT_EQ(passwordRequest(c.retryCount, state, transport), c.effects) << c.name;
    }
    // The stored password itself is what goes out.
    auto state = connecting();
    state.storedPassword = "5826";
    // Checked on the effect itself, because the described line hides the password.
    const Effects effects = penAuthorizeControl({false, pen::PenConnectingType::BT, transport, 0}, state);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(std::get<effect::SendPassword>(effects[0]).password, "5826");
    // Without a pending pen the key is "<account>__password".
    state.connectingTryMac.reset();
    state.storedPassword.reset();
    // With no pending MAC the removal line carries an empty MAC, while the sheet still names the
    // transport's MAC.
    EXPECT_EQ(passwordRequest(1, state, transport), (Lines{"remove password ", sheet}));
}

// A HID connection acts only through a controller that is itself a HID dongle. Its success path
// skips the search button, the identifier line and the scan, and turns hover on instead.
TEST(AuthorisationFlow, ADonglePenIsHandledByItsControllerAlone)
{
    const auto dongle = std::make_shared<pen::testing::FakeTransport>(kB, pen::PenConnectingType::HID);
    const auto bluetooth = std::make_shared<pen::testing::FakeTransport>(kA);
    const auto hid = pen::PenConnectingType::HID;
    auto state = connecting();
    state.pensDict.clear();
    state.pending = PendingPen{kB, false, std::nullopt, "", true, true};

    // Recorded and told as a Bluetooth pen is, its stored identifier kept; the scan is left alone.
    EXPECT_EQ(describe(penAuthorizeControl({true, hid, dongle, 0}, state)),
              (Lines{"post stopPenConnectingAnimation", "connected " + kB, "post managementTableShouldReload",
                     "profile " + kB, "hover on " + kB}));
    state.pending->isRegistered = false;
    state.notiWhenDeviceConnected = true;
    EXPECT_EQ(describe(penAuthorizeControl({true, hid, dongle, 0}, state)),
              (Lines{"sound connected", "notify {||Dialog_connectionSuccess}", "post stopPenConnectingAnimation",
                     "add pen " + kB + " \"ZorSmartPen\" \"\"", "post managementTableShouldReload", "profile " + kB,
                     "hover on " + kB}));
    // Without a dongle nothing happens at all.
    EXPECT_EQ(describe(penAuthorizeControl({true, hid, bluetooth, 0}, state)), Lines{});
    EXPECT_EQ(describe(penAuthorizeControl({false, hid, nullptr, 0}, state)), Lines{});
    // For a dongle the password key uses the dongle's MAC, kB, not the MAC passed in.
    EXPECT_EQ(passwordKeyMac({false, hid, dongle, 0}, kA), kB);

    // Its stored password goes through the dongle, which no table needs to know.
    state.storedPassword = "1234";
    EXPECT_EQ(passwordRequest(0, state, dongle, hid), Lines{"send password HID " + kB});
    EXPECT_EQ(passwordRequest(2, state, dongle, hid), (Lines{"remove password " + kB, "password sheet HID " + kB}));
    state.hasWindow = false;
    // Even with a dongle, the request does nothing while there is no window.
    EXPECT_EQ(passwordRequest(2, state, dongle, hid), Lines{});

    // The dongle's own settings say whether its pen is unlocked.
    dongle->keepPenSetting(settings(80, 10, false, false));
    state.hasWindow = true;
    EXPECT_EQ(passwordRequest(0, state, dongle, hid),
              (Lines{"remove password " + kB, "remove password " + kB, "password sheet HID " + kB}));
}

// Continue, Abort and any other result only post the end notices. Stop cleans up the sheet's pen
// if the hub still has it and silences its next disconnection, and does nothing without a MAC.
// Cancel cleans up the pending pen if it is in the hub. For a dongle, Stop and Cancel disconnect
// through the dongle whatever the MACs say.
TEST(AuthorisationFlow, SheetResultsCleanUpByTheirTableAndAlwaysPostTheEndNoticesLater)
{
    const auto dongle = std::make_shared<pen::testing::FakeTransport>(kB, pen::PenConnectingType::HID);
    const PenSettingsByMac bothInHub{{kA, std::nullopt}, {kB, std::nullopt}};
    const PenSettingsByMac onlyB{{kB, std::nullopt}};
    const auto bt = pen::PenConnectingType::BT;
    const auto hid = pen::PenConnectingType::HID;
    const struct {
        const char* name;
        End end;
        pen::PenConnectingType type;
        std::optional<std::string> sheetMac;
        std::optional<std::string> pendingMac;
        // A reference to one of the two maps above, which outlive the table.
        const PenSettingsByMac& hub;
        Lines effects;
    } cases[] = {
        {"Continue", End::Continue, bt, kA, kA, bothInHub, {}},
        {"Abort", End::Abort, bt, kA, kA, bothInHub, {}},
        {"an undefined response", End::other, bt, kA, kA, bothInHub, {}},
        {"Stop", End::Stop, bt, kA, kB, bothInHub, {"cleanup " + kA, "silence " + kA}},
        {"Stop, the pen gone from the hub", End::Stop, bt, kA, kA, onlyB, {"silence " + kA}},
        {"Stop without a MAC", End::Stop, bt, std::nullopt, kA, bothInHub, {}},
        {"Cancel cleans up the pending pen", End::Cancel, bt, kA, kB, bothInHub, {"cleanup " + kB}},
        {"Cancel, the pending pen gone from the hub", End::Cancel, bt, kB, kA, onlyB, {}},
        {"Cancel without a pending pen", End::Cancel, bt, kA, std::nullopt, bothInHub, {}},
        {"a dongle's Stop", End::Stop, hid, kB, std::nullopt, onlyB, {"dongle disconnect " + kB, "silence " + kB}},
        {"a dongle's Cancel", End::Cancel, hid, std::nullopt, std::nullopt, onlyB, {"dongle disconnect " + kB}},
        {"a dongle's Continue", End::Continue, hid, kB, std::nullopt, onlyB, {}},
    };
    for (const auto& c : cases) {
        Lines expected = c.effects;
        // Every row, including those that do nothing else, ends with the deferred notices.
        expected.push_back(kEndNotices);
        EXPECT_EQ(describe(handlePasswordSheetResponse(c.end, c.type, dongle, c.sheetMac, c.pendingMac, c.hub)), expected)
            << c.name;
    }
}
