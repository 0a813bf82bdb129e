// The register sheet with the real central on the scripted radio, a temporary database and the
// main queue pumped by hand.
#include "gallery/WidgetTests.h"
#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/RecordingConnectDelegate.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "store/RegisteredPens.h"
#include "store/StoreFixture.h"
#include "views/register/PenRegisterViewController.h"
#include "views/register/PenRegisterRows.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;
using pen::ble::fake::FakeCentral;

namespace {

// Turns each pair of hex digits into one byte, for example "a1b2c3d4e5f6" into 0xa1 0xb2 0xc3 0xd4
// 0xe5 0xf6, and then appends a fixed five-byte tail. A trailing unpaired digit is skipped by the
// i + 1 bound.
std::vector<std::uint8_t> macBytes(const std::string& plain)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < plain.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(plain.substr(i, 2), nullptr, 16)));
    bytes.insert(bytes.end(), {0x00, 0x34, 0x12, 0x05, 0x07});
    return bytes;
}

// StoreTest supplies the temporary database that store::addMyPen and store::isPenExist work on.
class PenRegisterSheetTest : public store::test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        test::widgetApplication();
        queue = std::make_unique<platform::ManualMainQueue>();
        // mainDelegate stands for the main view's delegate. The sheet takes its place while open,
        // and the tests check that it is handed back.
        central->setDelegate(mainDelegate);
        window = std::make_unique<QWidget>();
        window->show();
    }
    void TearDown() override
    {
        // The sheet is deleted through the QPointer only if it still exists. This happens before
        // the window, its parent, and before the queue it may still post to.
        if (sheet)
            delete sheet.data();
        window.reset();
        queue.reset();
        StoreTest::TearDown();
    }

    void open()
    {
        sheet = new PenRegisterViewController({*central, notifications, defaults, store::isPenExist}, window.get());
        // The sheet's ended response is recorded, so a test can tell whether the sheet ended and
        // how.
        QObject::connect(sheet, &shell::Sheet::ended, [this](shell::SheetResponse r) { response = r; });
        sheet->present();
        // Every penRegisterVCRegistNewPen posting adds its selectedMac to posted, or "?" if the
        // key is missing. Emplacing again on a later open replaces the earlier observer.
        selected.emplace(notifications, std::string(shell::notification::penRegisterVCRegistNewPen),
                         [this](const platform::Notification& n) {
                             posted.push_back(shell::userInfoText(n.userInfo, shell::userInfoKey::selectedMac).value_or("?"));
                         });
    }
    // One advertisement report of a pen; the test thread stands for the Bluetooth queue.
    void advertise(const std::string& plainMac, std::optional<std::string> deviceName = "Zor Pen",
                   std::optional<std::string> localName = std::nullopt)
    {
        pen::ble::AdvertisementData data;
        // The report carries the pen service UUID and manufacturer data built from the plain MAC.
        // The device name and the local name can each be left empty.
        data.serviceUuids = std::vector{pen::ble::PEN_SERVICE_UUID};
        data.manufacturerData = macBytes(plainMac);
        data.localName = std::move(localName);
        radio->advertise({plainMac, std::move(deviceName), pen::ble::PeripheralState::disconnected}, data);
    }
    QListWidget& table() { return *sheet->findChild<QListWidget*>(QStringLiteral("penRegisterTableView")); }
    QWidget& view(const char* name) { return *sheet->findChild<QWidget*>(QLatin1String(name)); }
    bool shown(const char* name) { return !view(name).isHidden(); }
    // Each row is read as "name mac", taken from the two text fields of its cell widget.
    std::vector<std::string> rows()
    {
        std::vector<std::string> texts;
        for (int row = 0; row < table().count(); ++row) {
            auto* cell = static_cast<PenRegisterTableCellView*>(table().itemWidget(table().item(row)));
            texts.push_back(cell->penNameTextField()->text().toStdString() + " " +
                            cell->macAddressTextField()->text().toStdString());
        }
        return texts;
    }
    QPoint rowCenter(int row) { return table().visualItemRect(table().item(row)).center(); }
    bool scanning() const
    {
        // The newest scan or stopScan call in the fake's log decides the result. With neither call
        // recorded, the answer is false.
        const auto calls = radio->calls();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (call->call == FakeCentral::Call::scan)
                return true;
            if (call->call == FakeCentral::Call::stopScan)
                return false;
        }
        return false;
    }

    std::unique_ptr<platform::ManualMainQueue> queue;
    platform::ManualScheduler scheduler;
    // radio is declared before central, so it already exists when central is built from it.
    std::shared_ptr<FakeCentral> radio = std::make_shared<FakeCentral>();
    std::shared_ptr<pen::ble::CentralHelper> central = pen::ble::CentralHelper::make(radio, scheduler);
    std::shared_ptr<pen::ble::fake::RecordingConnectDelegate> mainDelegate =
        std::make_shared<pen::ble::fake::RecordingConnectDelegate>();
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::unique_ptr<QWidget> window;
    QPointer<PenRegisterViewController> sheet;
    std::optional<shell::SheetResponse> response;
    std::optional<platform::ScopedObserver> selected;
    std::vector<std::string> posted;
};

} // namespace

TEST_F(PenRegisterSheetTest, EachPenIsListedOnceInTheOrderFound)
{
    open();
    EXPECT_NE(central->delegate(), mainDelegate) << "the sheet is the only delegate while open";
    // Fifty reports of pen B, then A, then B again must still yield one row per pen, in the order
    // each was first seen.
    for (int i = 0; i < 50; ++i)
        advertise("0000000000bb", "Pen B");
    advertise("0000000000aa", "Pen A");
    advertise("0000000000bb", "Pen B");
    EXPECT_TRUE(rows().empty()) << "nothing before the main queue runs";
    // Reports reach the sheet only when the main queue is pumped by hand.
    queue->pump();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Pen B 00:00:00:00:00:BB", "Pen A 00:00:00:00:00:AA"}));
    EXPECT_FALSE(shown("progressStackView"));
    EXPECT_TRUE(shown("penRegisterTableView"));
    EXPECT_TRUE(mainDelegate->discoveries.empty());
}

TEST_F(PenRegisterSheetTest, PensOfTheAccountAndPensWithoutANameAreLeftOut)
{
    // The test runs once with a logged-in account and once without one. In the second run the
    // owner of "my" pen is "Guest".
    for (const std::optional<std::string>& account : {std::optional<std::string>("maker@example.com"),
                                                      std::optional<std::string>()}) {
        const std::string owner = account.value_or("Guest");
        SCOPED_TRACE(owner);
        if (account)
            defaults.set("lastLoginAccount", *account);
        else
            defaults.remove("lastLoginAccount");
        store::addMyPen(owner, "0000000000c1", "Mine", false, "");
        store::addMyPen("other@example.com", "0000000000c2", "Theirs", false, "");
        open();
        advertise("0000000000c1", "Mine");
        advertise("0000000000c2", "Theirs");
        // Without a device name the pen is left out, even though it advertises a local name.
        advertise("0000000000c3", std::nullopt, "Nameless");
        advertise("0000000000c1", "Mine");
        queue->pump();
        // Only the other account's pen is listed. The own pen is left out even after being
        // reported twice.
        EXPECT_EQ(rows(), std::vector<std::string>{"Theirs 00:00:00:00:00:C2"});
        sheet->closeButtonAction();
        queue->pump();
        // Deleting both pens lets the next run add them again from a clean database.
        store::deletePen("0000000000c1", owner);
        store::deletePen("0000000000c2", "other@example.com");
    }
}

TEST_F(PenRegisterSheetTest, ShowsTheDisplayMacAndADoubleClickRegistersThePlainOne)
{
    open();
    advertise("a1b2c3d4e5f6", "Zor Pen", "Blue pen");
    advertise("0a0b0c0d0e0f", "Zor Pen");
    queue->pump();
    // A local name replaces the device name in its row. The MAC is shown in upper case with
    // colons.
    ASSERT_EQ(rows(), (std::vector<std::string>{"Blue pen A1:B2:C3:D4:E5:F6", "Zor Pen 0A:0B:0C:0D:0E:0F"}));
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rowCenter(0));
    EXPECT_EQ(response, shell::SheetResponse::OK);
    // Registering posts the plain lower-case MAC, not the one on display.
    EXPECT_EQ(posted, std::vector<std::string>{"a1b2c3d4e5f6"});
}

TEST_F(PenRegisterSheetTest, ConnectNeedsAClickedRowAndAClickOutsideDisablesIt)
{
    open();
    advertise("a1b2c3d4e5f6");
    queue->pump();
    auto& connect = static_cast<QPushButton&>(view("connectButton"));
    // Connecting with no clicked row does not end the sheet.
    sheet->connectButtonAction();
    EXPECT_FALSE(response);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(0));
    EXPECT_TRUE(connect.isEnabled());
    // A click on empty space near the bottom of the list disables Connect, yet clickedRow still
    // reports row 0.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, QPoint(5, table().viewport()->height() - 3));
    EXPECT_FALSE(connect.isEnabled());
    EXPECT_EQ(sheet->clickedRow(), 0);
    // A double click on empty space neither ends the sheet nor registers a pen.
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, QPoint(5, table().viewport()->height() - 3));
    EXPECT_FALSE(response);
    EXPECT_TRUE(posted.empty());
}

TEST_F(PenRegisterSheetTest, AnEmptyScanShowsTheNotFoundTextAndARescanHidesIt)
{
    open();
    advertise("a1b2c3d4e5f6");
    queue->pump();
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(0));
    ASSERT_TRUE(view("connectButton").isEnabled());
    sheet->reScanButtonAction();
    queue->pump();
    // A rescan clears the selection and shows the busy view again.
    EXPECT_FALSE(view("connectButton").isEnabled());
    EXPECT_TRUE(shown("progressStackView"));
    EXPECT_FALSE(shown("penNotFoundTextField"));
    EXPECT_FALSE(sheet->clickedRow());
    // The search lasts 15 seconds. After that, with no reports, the not-found text takes the place
    // of the list.
    scheduler.advance(15s);
    queue->pump();
    EXPECT_TRUE(shown("penNotFoundTextField"));
    EXPECT_FALSE(shown("penRegisterTableView"));
    EXPECT_FALSE(shown("progressStackView"));
    sheet->reScanButtonAction();
    queue->pump();
    EXPECT_FALSE(shown("penNotFoundTextField"));
    EXPECT_TRUE(shown("progressStackView"));
    EXPECT_TRUE(scanning());
}

TEST_F(PenRegisterSheetTest, WithBluetoothOffOrMissingItSaysSoAndSearchesByItselfOnceItComesUp)
{
    using State = pen::ble::CentralState;
    // The same checks run for the off, unsupported and unauthorized states, one at a time.
    for (State missing : {State::poweredOff, State::unsupported, State::unauthorized}) {
        SCOPED_TRACE(static_cast<int>(missing));
        radio->setState(missing);
        // The pump delivers the state change. Clearing the calls then leaves only this run's calls
        // for scanning() to read.
        queue->pump();
        radio->clearCalls();
        open();
        sheet->reScanButtonAction();
        // Even after 60 seconds no not-found text appears, because no search was ever started.
        scheduler.advance(60s);
        queue->pump();
        EXPECT_TRUE(shown("bluetoothUnavailableTextField"));
        EXPECT_FALSE(shown("progressStackView")) << "no busy bar that never ends";
        EXPECT_FALSE(shown("penNotFoundTextField"));
        EXPECT_FALSE(scanning());

        // Plugged in or switched on: a full 15-second search, as if the sheet had just opened.
        radio->setState(State::poweredOn);
        queue->pump();
        EXPECT_FALSE(shown("bluetoothUnavailableTextField"));
        EXPECT_TRUE(shown("progressStackView"));
        EXPECT_TRUE(scanning());
        // After 14 seconds the scan still runs. One more second ends it and shows the not-found
        // text.
        scheduler.advance(14s);
        queue->pump();
        EXPECT_TRUE(scanning());
        scheduler.advance(1s);
        queue->pump();
        EXPECT_TRUE(shown("penNotFoundTextField"));
        sheet->closeButtonAction();
        queue->pump();
    }
    // A report still queued when the sheet closed starts no search, whose timer would stop the main view's.
    radio->setState(State::poweredOff);
    queue->pump();
    open();
    radio->setState(State::poweredOn);
    sheet->closeButtonAction();
    queue->pump();
    // No timer is left pending, because the state report was handled after the sheet had closed.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PenRegisterSheetTest, BluetoothGoingAwayDropsTheFoundPensAndTheStopTimer)
{
    open();
    advertise("a1b2c3d4e5f6");
    queue->pump();
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(0));
    ASSERT_TRUE(view("connectButton").isEnabled());
    // Bluetooth goes away 10 seconds into the search.
    scheduler.advance(10s);
    radio->setState(pen::ble::CentralState::poweredOff);
    queue->pump();
    EXPECT_TRUE(shown("bluetoothUnavailableTextField"));
    EXPECT_FALSE(shown("penRegisterTableView"));
    EXPECT_TRUE(sheet->list().penList().empty());
    EXPECT_FALSE(sheet->clickedRow());
    EXPECT_FALSE(view("connectButton").isEnabled());
    // The sheet's stop timer is cancelled together with the pen list and the selection.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(mainDelegate->states.empty()) << "the sheet is the receiver while open";

    // Back 3 seconds later: the old timer's deadline cannot cut the new search short.
    scheduler.advance(3s);
    radio->setState(pen::ble::CentralState::poweredOn);
    queue->pump();
    // This lands 27 seconds after the first search began, past that search's 15-second deadline,
    // and the new search still runs.
    scheduler.advance(14s);
    queue->pump();
    EXPECT_TRUE(scanning());
    advertise("a1b2c3d4e5f6");
    queue->pump();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(shown("bluetoothUnavailableTextField"));
}

TEST_F(PenRegisterSheetTest, ADisconnectionWhileOpenStopsTheScan)
{
    open();
    ASSERT_TRUE(scanning());
    // A disconnection while the sheet is open stops its scan and is not passed on to mainDelegate.
    radio->disconnectPeripheral({"0000000000aa", "Zor Pen", pen::ble::PeripheralState::disconnected});
    queue->pump();
    EXPECT_FALSE(scanning());
    EXPECT_TRUE(mainDelegate->disconnections.empty());
}

TEST_F(PenRegisterSheetTest, EndingHandsTheCentralBackToTheDelegateItReplaced)
{
    const pen::ble::PeripheralInfo penInfo{"0000000000aa", "Zor Pen", pen::ble::PeripheralState::disconnected};
    // These are the four ways the sheet can end, each named for SCOPED_TRACE.
    const struct {
        const char* name;
        std::function<void(PenRegisterViewController&)> end;
    } endings[] = {
        {"close", [](auto& s) { s.closeButtonAction(); }},
        {"escape", [](auto& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"removed from outside", [](auto& s) { s.endSheet(shell::SheetResponse::Stop); }},
        {"connect", [this](auto& s) {
             // The connect ending needs a listed pen before it can activate row 0.
             advertise("0000000000aa");
             queue->pump();
             s.tableRowDoubleAction(0);
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // The counts are cleared on each pass, so the check below sees only this ending's
        // disconnection.
        mainDelegate->disconnections.clear();
        open();
        ending.end(*sheet);
        queue->pump();
        EXPECT_EQ(central->delegate(), mainDelegate);
        EXPECT_EQ(scheduler.pendingCount(), 0u) << "the sheet's stop timer went with it";
        radio->disconnectPeripheral(penInfo);
        // Once the sheet is gone, exactly one disconnection reaches the restored delegate.
        EXPECT_EQ(mainDelegate->disconnections.size(), 1u);
    }
    // A delegate that took the role while the sheet was open keeps it.
    auto other = std::make_shared<pen::ble::fake::RecordingConnectDelegate>();
    open();
    central->setDelegate(other);
    sheet->closeButtonAction();
    EXPECT_EQ(central->delegate(), other);
}

TEST_F(PenRegisterSheetTest, AfterConnectTheSheetsTimerCannotStopTheScan)
{
    open();
    advertise("a1b2c3d4e5f6");
    queue->pump();
    // The pen is registered 10 seconds into the sheet's search.
    scheduler.advance(10s);
    sheet->tableRowDoubleAction(0);
    queue->pump();
    ASSERT_EQ(response, shell::SheetResponse::OK);
    // Sixty seconds later, well past the sheet's 15-second deadline, the scan is still running.
    scheduler.advance(60s);
    queue->pump();
    EXPECT_TRUE(scanning());
}
