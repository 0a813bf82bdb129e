// The pen information panel on the real view factory, a temporary database and scripted pens in the
// hub: its fill and where it stops, the battery refresh, the sheets and their toasts, disconnect and
// back, and the stored-notes button.
#include "PenInfoFixture.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/window/ToastMessageView.h"
#include "store/RegisteredPens.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;
namespace names = shell::notification;
using shell::SheetResponse;

namespace {

// The stored MAC is twelve lower-case hex digits with no separators. The panel shows it
// upper-cased in colon-separated pairs, "A1:B2:C3:D4:E5:F6".
const std::string kInfoMac = "a1b2c3d4e5f6";

// Returns the label text as std::string, so expectations compare against plain literals and
// failures print readably.
std::string textOf(const QLabel* view)
{
    return view->text().toStdString();
}
// Reads the "imageName" dynamic property set on image labels; a label whose property was never set
// gives an empty string.
std::string imageOf(const QLabel* view)
{
    return view->property("imageName").toString().toStdString();
}

// The names posted on the centre, in order, each with its MAC value when it has one.
class Posted {
public:
    // Adds one observer per name. Each notification is recorded as its name, then " key=value" for
    // the mac key and then for the disconnect key, whenever the user info holds them, e.g.
    // "penNameChanged mac=a1b2c3d4e5f6". The lambdas capture this, so a Posted must stay where it
    // was built.
    Posted(platform::NotificationCenter& center, std::initializer_list<std::string_view> names)
    {
        for (const auto name : names)
            observers_.emplace_back(center, std::string(name), [this, name](const platform::Notification& posted) {
                std::string entry(name);
                for (const auto key : {shell::userInfoKey::mac, shell::userInfoKey::disconnectPenMac})
                    if (const auto mac = shell::userInfoText(posted.userInfo, key))
                        entry += " " + std::string(key) + "=" + *mac;
                entries.push_back(entry);
            });
    }
    // Entries in posting order, across all the watched names.
    std::vector<std::string> entries;

private:
    // Holds the observers for as long as this object lives.
    std::vector<platform::ScopedObserver> observers_;
};

// Each test starts with kInfoMac stored for the account under the name "Blue pen"; the ASSERT in
// SetUp stops the test if that store write fails.
class PenInfoPanelTest : public test::PenInfoTest {
protected:
    void SetUp() override
    {
        PenInfoTest::SetUp();
        ASSERT_TRUE(store::addMyPen(account, kInfoMac, "Blue pen", true, "uuid-1"));
    }
    // Where the toast is: visible on the window's content, or none.
    shell::ToastMessageView* visibleToast()
    {
        // findChildren searches all descendants of the window, so a toast under any child widget
        // is found; a hidden toast counts as none.
        for (auto* toast : window->findChildren<shell::ToastMessageView*>())
            if (toast->isVisible())
                return toast;
        return nullptr;
    }
};

} // namespace

TEST_F(PenInfoPanelTest, FillsEveryFieldOfAPenInTheHub)
{
    // The pen is in the hub with firmware "1.02", so every hub-backed field gets a value.
    auto& scripted = connectPen(kInfoMac, "1.02");
    // Battery 81 and storage 35 drive both the percentage texts and the image names checked below.
    scripted.pen->keepPenSetting(setting(81, 35));
    // An empty password is still a stored key; only the key's presence matters to the field.
    credentials->write(shell::penPasswordKey(account, kInfoMac), "");

    auto& panel = showPanel(kInfoMac);
    const auto& o = panel.outlets();
    EXPECT_EQ(textOf(o.penNameTextField), "Blue pen");
    EXPECT_EQ(textOf(o.penMacAddressTextField), "A1:B2:C3:D4:E5:F6");
    EXPECT_EQ(textOf(o.firmwareVersionTextField), "v 1.02");
    EXPECT_EQ(textOf(o.batteryLevelTextField), "81 %");
    EXPECT_EQ(imageOf(o.batteryLevelImageView), "ic-battery-b-3");
    EXPECT_EQ(textOf(o.storageSpacePercentageTextField), "35 / 100 %");
    EXPECT_EQ(textOf(o.storageSpaceInnerImagePercentageTextField), "35 %");
    EXPECT_EQ(imageOf(o.storageSpaceImageView), "ic-graph-3");
    EXPECT_EQ(textOf(o.penSubNameTextField), "Blue pen");
    // An empty stored password counts: four dots, never the password itself.
    EXPECT_EQ(o.passwordSettingSecureTextField->text(), QStringLiteral("0000"));
    EXPECT_EQ(o.passwordSettingSecureTextField->displayText().size(), 4);
    EXPECT_NE(o.passwordSettingSecureTextField->displayText(), QStringLiteral("0000"));

    // Removing the key, not emptying it, is what leaves the field empty after a refill.
    credentials->remove(shell::penPasswordKey(account, kInfoMac));
    panel.initViewUI();
    EXPECT_TRUE(o.passwordSettingSecureTextField->text().isEmpty());
}

TEST_F(PenInfoPanelTest, APenTheHubDoesNotKnowShowsOnlyItsNameAndMac)
{
    // Adds a second stored pen with an eleven-character MAC; neither pen is in the hub here.
    ASSERT_TRUE(store::addMyPen(account, "a1b2c3d4e5f", "Odd pen", false, "uuid-2"));
    for (const std::string& mac : {kInfoMac, std::string("a1b2c3d4e5f")}) {
        SCOPED_TRACE(mac);
        auto& panel = showPanel(mac);
        const auto& o = panel.outlets();
        EXPECT_FALSE(o.penNameTextField->text().isEmpty());
        EXPECT_FALSE(o.penMacAddressTextField->text().isEmpty());
        // Every hub-backed field stays empty; the object name in the failure message says which
        // one did not.
        for (const QLabel* untouched : {o.firmwareVersionTextField, o.batteryLevelTextField,
                                        o.storageSpacePercentageTextField, o.storageSpaceInnerImagePercentageTextField,
                                        o.penSubNameTextField})
            EXPECT_TRUE(untouched->text().isEmpty()) << untouched->objectName().toStdString();
        EXPECT_EQ(imageOf(o.batteryLevelImageView), "");
        EXPECT_TRUE(o.passwordSettingSecureTextField->text().isEmpty());
        // The stored-notes button stays off when the pen is not in the hub.
        EXPECT_FALSE(o.penOfflineDataButton->isEnabled());
    }
    // An odd number of characters ends in a group of one.
    EXPECT_EQ(textOf(panel().outlets().penMacAddressTextField), "A1:B2:C3:D4:E5:F");
    // A MAC with no record stops before the name.
    auto& unknown = showPanel("ffffffffffff");
    EXPECT_TRUE(unknown.outlets().penNameTextField->text().isEmpty());
    // penInfoData() is empty as well, so no data is kept for the unknown MAC.
    EXPECT_FALSE(unknown.penInfoData());
}

TEST_F(PenInfoPanelTest, ADisconnectedPenKeepsItsLastValuesAndTheBatteryRefreshOnlyTouchesTheBattery)
{
    auto& scripted = connectPen(kInfoMac);
    scripted.pen->keepPenSetting(setting(50, 20));
    auto& panel = showPanel(kInfoMac);
    // The hub forgets the pen, yet the refill still shows the values read while it was connected.
    hub->penDisconnected(kInfoMac);
    panel.initViewUI();
    EXPECT_EQ(textOf(panel.outlets().batteryLevelTextField), "50 %");
    EXPECT_EQ(textOf(panel.outlets().storageSpacePercentageTextField), "20 / 100 %");

    // Shown twice: still one registration.
    panel.hide();
    panel.show();
    // The recorder is made after the re-show, so only the refresh's own post is recorded; a
    // duplicate registration would add a second entry.
    Posted posted(notifications, {names::penBatteryReloadAndSelectPen});
    // The pen now reports battery 10, storage 90 and the charging flag.
    scripted.pen->keepPenSetting(setting(10, 90, true));
    notifications.post(names::penBatteryInfoShouldReloadAndSelectQuickAccessVCTable);
    // The panel's reaction runs on the queue, so nothing changes until the queue is pumped.
    queue->pump();
    EXPECT_EQ(posted.entries, std::vector<std::string>{"penBatteryReloadAndSelectPen mac=" + kInfoMac});
    EXPECT_EQ(panel.outlets().batteryLevelTextField->text(), shell::localized("pen_battery_charging"));
    EXPECT_EQ(imageOf(panel.outlets().batteryLevelImageView), "ic-battery-b-charging");
    // Storage keeps 20 although the pen now reports 90, because the refresh rewrites only the
    // battery fields.
    EXPECT_EQ(textOf(panel.outlets().storageSpacePercentageTextField), "20 / 100 %");
}

TEST_F(PenInfoPanelTest, RenameTellsTheSheetItsPenAndOnlyOkPostsAndShowsTheToast)
{
    // Runs Cancel first, then OK, each with a new panel and a new recorder.
    for (const SheetResponse response : {SheetResponse::Cancel, SheetResponse::OK}) {
        const bool ok = response == SheetResponse::OK;
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto& panel = showPanel(kInfoMac);
        Posted posted(notifications, {names::penNameChanged});
        panel.outlets().penSubNameChangeButton->click();
        test::RecordingSheet* sheet = lastSheet();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        // The sheet is parented to the window, not to the panel.
        EXPECT_EQ(sheet->parentWidget(), window.get());
        EXPECT_EQ(sheet->field("penNameSettingRequestMac").toStdString(), kInfoMac);
        EXPECT_EQ(sheet->field("currentPenSubName"), QStringLiteral("Blue pen"));
        // The sheet stores the name before it ends with OK.
        if (ok) {
            ASSERT_TRUE(store::changeSubNamePen(kInfoMac, "Red pen", account));
        }
        // Ending the sheet refills the name and posts synchronously; the toast comes only after
        // the queue is pumped.
        sheet->endSheet(response);
        EXPECT_EQ(textOf(panel.outlets().penNameTextField), ok ? "Red pen" : "Blue pen");
        EXPECT_EQ(posted.entries, ok ? std::vector<std::string>{"penNameChanged mac=" + kInfoMac}
                                     : std::vector<std::string>{});
        EXPECT_FALSE(visibleToast());
        queue->pump();
        ASSERT_EQ(bool(visibleToast()), ok);
        if (!ok)
            continue;
        shell::ToastMessageView* toast = visibleToast();
        EXPECT_EQ(toast->toastMessageTextField()->text(), shell::localized("Dialog_nameChangeSuccess"));
        // The toast has a fixed size of 420 by 200 and is centred on the central widget to within
        // 2 pixels of Manhattan distance.
        EXPECT_EQ(toast->size(), QSize(420, 200));
        EXPECT_LE((toast->geometry().center() - window->centralWidget()->rect().center()).manhattanLength(), 2);
        EXPECT_EQ(panel.toastMessageView(), toast);
        // On the manual scheduler the toast stays for 1499 ms and goes at exactly 1500 ms.
        scheduler.advance(1499ms);
        EXPECT_TRUE(visibleToast());
        scheduler.advance(1ms);
        EXPECT_FALSE(visibleToast());
    }
}

TEST_F(PenInfoPanelTest, TheToastOutlivesThePanelThatTheListReplacesAfterARename)
{
    showPanel(kInfoMac).outlets().penSubNameChangeButton->click();
    // What the pen list does on "penNameChanged": a new panel of the pen takes this one's place.
    platform::ScopedObserver list(notifications, std::string(names::penNameChanged), [this](const auto&) {
        platform::postToMain([this] { showPanel(kInfoMac); });
    });
    lastSheet()->endSheet(SheetResponse::OK);
    // Pumping the queue and then processing events lets both the toast and the replacement panel
    // run.
    queue->pump();
    QCoreApplication::processEvents();
    ASSERT_TRUE(visibleToast());
    // The toast still goes at 1500 ms, so its timing does not depend on the panel that showed it.
    scheduler.advance(1500ms);
    EXPECT_FALSE(visibleToast());
}

TEST_F(PenInfoPanelTest, PasswordChangeShowsItsToastOnlyForOk)
{
    // Only OK gives a toast; Abort, Cancel and Stop all end without one.
    const struct {
        SheetResponse response;
        bool toast;
    } cases[] = {{SheetResponse::OK, true}, {SheetResponse::Abort, false}, {SheetResponse::Cancel, false},
                 {SheetResponse::Stop, false}};
    // The pen is connected once; each case then makes a fresh panel of the same pen.
    connectPen(kInfoMac);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.response));
        auto& panel = showPanel(kInfoMac);
        panel.outlets().passwordChangeButton->click();
        ASSERT_TRUE(lastSheet());
        EXPECT_EQ(lastSheet()->field("passwordSettingRequestMac").toStdString(), kInfoMac);
        // What the sheet stored shows once it ends, whatever the ending.
        credentials->write(shell::penPasswordKey(account, kInfoMac), "5678");
        lastSheet()->endSheet(c.response);
        // After any ending the field shows the "0000" placeholder, since the stored key now
        // exists.
        EXPECT_EQ(panel.outlets().passwordSettingSecureTextField->text(), QStringLiteral("0000"));
        queue->pump();
        EXPECT_EQ(bool(visibleToast()), c.toast);
        if (c.toast) {
            EXPECT_EQ(visibleToast()->toastMessageTextField()->text(), shell::localized("Dialog_passwordChangeSuccess"));
        }
        // Two seconds clear any toast from this case, and removing the key makes the next case
        // start with no password.
        scheduler.advance(2s);
        credentials->remove(shell::penPasswordKey(account, kInfoMac));
    }
}

TEST_F(PenInfoPanelTest, SheetsNeedTheWindow)
{
    // The panel is made with its MAC set but is never shown in the window.
    host->install(shell::storyboard::penInfoSVC,
                  [](QWidget& made) { static_cast<PenInfoSplitViewController&>(made).setPenInfoMac(kInfoMac); });
    auto& hidden = panel();
    hidden.initViewUI();
    // Its data is filled, so the missing window is what keeps both sheets from opening.
    ASSERT_TRUE(hidden.penInfoData());
    hidden.penSubNameChangeButtonAction();
    hidden.passwordChangeButtonAction();
    EXPECT_TRUE(sheets.empty());
}

TEST_F(PenInfoPanelTest, DisconnectAsksThenPostsInOrderAndPutsANewManagementPanelInItsPlace)
{
    auto& panel = showPanel(kInfoMac);
    Posted posted(notifications, {names::penSelectionShouldRemove, names::mainSVCDisconnectPenAndPreventAutoConnect});
    // First the user says no: one alert with OK and Cancel appears, nothing is posted and the info
    // panel stays.
    alerts->answerNext(false);
    panel.outlets().penDisconnectButton->click();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, shell::localized("Dialog_checkDisconnect"));
    EXPECT_EQ(alerts->shown()[0].buttons,
              (QStringList{shell::localized("Dialog_OK"), shell::localized("Dialog_Cancel")}));
    EXPECT_TRUE(posted.entries.empty());
    EXPECT_EQ(host->kind(), "penInfoSVC");

    // This guarded pointer turns null once the old panel is deleted.
    QPointer<QWidget> old = &panel;
    alerts->answerNext(true);
    panel.outlets().penDisconnectButton->click();
    // The selection removal comes before the disconnect, and the disconnect carries the MAC under
    // its own key rather than mac.
    EXPECT_EQ(posted.entries, (std::vector<std::string>{"penSelectionShouldRemove",
                                                        "mainSVCDisconnectPenAndPreventAutoConnect disconnectPenMac=" +
                                                            kInfoMac}));
    EXPECT_EQ(host->kind(), "managementSVC");
    // The old panel is deleted only when deferred deletes run, so they are flushed before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(PenInfoPanelTest, BackShowsTheManagementPanelAndClearsTheMarksEvenWithoutAWindow)
{
    Posted posted(notifications, {names::penSelectionShouldRemove});
    showPanel(kInfoMac).outlets().previousButton->click();
    EXPECT_EQ(host->kind(), "managementSVC");
    EXPECT_EQ(posted.entries, std::vector<std::string>{"penSelectionShouldRemove"});

    // A controller made straight from the services and never put in a window still posts the
    // selection removal.
    PenInfoSplitViewController alone(services());
    alone.setPenInfoMac(kInfoMac);
    alone.previousButtonAction();
    EXPECT_EQ(posted.entries.size(), 2u);
}

TEST_F(PenInfoPanelTest, StoredNotesNeedAConnectedAuthorisedPen)
{
    // Only in the store.
    auto& panel = showPanel(kInfoMac);
    // While the pen is known only to the store, the button is off, and even calling the action
    // directly makes no sheet.
    EXPECT_FALSE(panel.outlets().penOfflineDataButton->isEnabled());
    panel.penOfflineDataButtonAction();
    EXPECT_TRUE(sheets.empty());

    // In the hub, waiting for its password.
    auto& scripted = connectPen(kInfoMac, "1.02", true);
    panel.initViewUI();
    EXPECT_FALSE(hub->isAuthorized(scripted.pen));
    EXPECT_FALSE(panel.outlets().penOfflineDataButton->isEnabled());

    // Authorised: the battery refresh finds it so.
    scripted.parser->requestComparePasswordSDK2("9471");
    ASSERT_TRUE(settle([&] { return hub->isAuthorized(scripted.pen); }));
    // Only the battery refresh followed by the pump turns the button on; the panel is not refilled
    // here.
    panel.reloadBatteryAndSelectPen();
    queue->pump();
    ASSERT_TRUE(panel.outlets().penOfflineDataButton->isEnabled());

    // Without a maker for the sheet a press does nothing.
    storyboard.registerMaker(shell::storyboard::penOfflineDataTransferVC, {});
    panel.outlets().penOfflineDataButton->click();
    EXPECT_TRUE(sheets.empty());

    storyboard.registerMaker(shell::storyboard::penOfflineDataTransferVC, [this] {
        auto* sheet = new test::RecordingSheet("penOfflineDataTransferVC");
        // Kept in sheets so that lastSheet() returns it.
        sheets.emplace_back(sheet);
        return sheet;
    });
    panel.outlets().penOfflineDataButton->click();
    ASSERT_TRUE(lastSheet());
    EXPECT_EQ(lastSheet()->field("penMacAddress").toStdString(), kInfoMac);
    // The sheet also gets the list of connected pens, which here holds only this one.
    EXPECT_EQ(lastSheet()->property("connectedPenMacList").toStringList(), QStringList{QString::fromStdString(kInfoMac)});
    EXPECT_EQ(lastSheet()->parentWidget(), window.get());

    // Its ending refills the panel, which finds the pen gone.
    hub->penDisconnected(kInfoMac);
    lastSheet()->endSheet(SheetResponse::OK);
    // Checked without a pump, because the refill on ending is synchronous.
    EXPECT_FALSE(panel.outlets().penOfflineDataButton->isEnabled());
}
