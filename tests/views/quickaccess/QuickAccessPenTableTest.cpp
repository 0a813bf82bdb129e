// The connected-pen list of the pens box in a real quick-access panel, beside the right item in a main
// window, on a temporary database: count and height, battery texts, a click, the marks on every row,
// and each row keeping its own pen across reloads.
#include "views/peninfo/PenInfoFixture.h"
#include "QuickAccessFakes.h"
#include "pen/hub/HubTestSupport.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/Theme.h"
#include "store/RegisteredPens.h"
#include "views/quickaccess/QuickAccessPenTable.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
namespace names = shell::notification;

namespace {

// Appends the pen number to an 11-character prefix, which gives 12 characters for pens 0 to 9,
// e.g. pen 3 gives "a1b2c3d4e5f3".
std::string macOf(int pen)
{
    return "a1b2c3d4e5f" + std::to_string(pen);
}

// hub, account, window, host, queue and setting() come from PenInfoTest.
class QuickAccessPenTableTest : public test::PenInfoTest {
protected:
    void SetUp() override
    {
        PenInfoTest::SetUp();
        // The world uses the fixture's hub, so the panel and the list see the pens that addPen
        // registers.
        world.hub = hub;
        // The panel's account matches the one that addPen stores pens under.
        world.defaults.set("lastLoginAccount", std::string(account));
        // A registered pen that is not connected is never listed.
        ASSERT_TRUE(store::addMyPen(account, "ffffffffffff", "Drawer pen", false, "uuid-f"));
    }
    void TearDown() override
    {
        // The panel belongs to the window's central widget through Qt parenting; only the pointer
        // is cleared here.
        panel = nullptr;
        PenInfoTest::TearDown();
    }

    // The quick-access panel with the real list, and the right item beside it.
    void showPanel()
    {
        QuickAccessServices services = world.services();
        // The hook builds the real list over the fixture's hub and keeps a pointer to it in table,
        // while the returned unique_ptr hands ownership to the panel.
        services.makePenList = [this](QuickAccessSplitViewController& made) {
            auto list = std::make_unique<QuickAccessPenTable>(made, *hub);
            table = list.get();
            return list;
        };
        // The current central widget is taken out so that a new row can hold the panel, fixed at
        // 260 pixels wide, beside host, which gets the stretch.
        window->takeCentralWidget();
        auto* central = new QWidget;
        auto* row = new QHBoxLayout(central);
        panel = new QuickAccessSplitViewController(services);
        panel->setFixedWidth(260);
        row->addWidget(panel);
        row->addWidget(host, 1);
        window->setCentralWidget(central);
        window->show();
        // Pumped twice, so work queued by the first turn also runs before the test looks.
        queue->pump();
        queue->pump();
    }
    void addPen(int pen, std::optional<pen::PenSettingStruct> settings, bool connected = true)
    {
        ASSERT_TRUE(store::addMyPen(account, macOf(pen), "Pen " + std::to_string(pen), connected, "uuid"));
        auto transport = std::make_shared<pen::testing::FakeTransport>(macOf(pen));
        if (settings)
            transport->keepPenSetting(*settings);
        hub->registerPen(macOf(pen), pen::PenLink{transport, std::make_shared<pen::testing::FakeParser>(), ""});
    }
    // "penListChanged": the rebuild, then the refresh on the next turn.
    void reloadList()
    {
        world.notifications.post(names::penListChanged);
        queue->pump();
    }
    QTableView& tableView() { return *panel->outlets().tableView; }
    // Reads each listed row's connection image by its imageName; the row count comes from the
    // connected-pen list, so the unconnected drawer pen is never read.
    std::vector<std::string> marks()
    {
        std::vector<std::string> marked;
        for (int row = 0; row < static_cast<int>(table->myConnectedPenList().size()); ++row) {
            const QuickAccessTableCellView* cell = table->cellAt(row);
            marked.push_back(cell->isConnectedImageView->property("imageName").toString().toStdString());
        }
        return marked;
    }
    std::vector<std::string> batteries()
    {
        std::vector<std::string> texts;
        for (int row = 0; row < static_cast<int>(table->myConnectedPenList().size()); ++row)
            texts.push_back(table->cellAt(row)->batteryText().toStdString());
        return texts;
    }
    std::string shownPenInfoMac()
    {
        auto* info = qobject_cast<PenInfoSplitViewController*>(host->panel());
        // Empty when host shows nothing or a panel of another kind.
        return info ? info->penInfoMac() : std::string();
    }

    test::PanelWorld world;
    QuickAccessSplitViewController* panel = nullptr;
    QuickAccessPenTable* table = nullptr;
};

} // namespace

// The count starts at "0" because the registered but unconnected pen is not listed.
TEST_F(QuickAccessPenTableTest, CountHeightAndBatteryGrowWithTheConnectedPens)
{
    showPanel();
    EXPECT_EQ(panel->outlets().penCountTextField->text(), QStringLiteral("0"));
    EXPECT_EQ(tableView().height(), 0);
    const std::optional<pen::PenSettingStruct> settings[] = {setting(5, 0), setting(40, 0, true), std::nullopt,
                                                             setting(80, 0)};
    // Rows are 35 pixels high, and the view stops growing at three rows, so a fourth pen still
    // gives 105.
    const int heights[] = {35, 70, 105, 105};
    for (int pen = 0; pen < 4; ++pen) {
        addPen(pen, settings[pen]);
        reloadList();
        EXPECT_EQ(panel->outlets().penCountTextField->text(), QString::number(pen + 1));
        EXPECT_EQ(tableView().height(), heights[pen]);
        EXPECT_LE(tableView().width(), 300);
    }
    const std::string charging = "( " + shell::localized("pen_battery_charging").toStdString() + " )";
    // Battery 5 gives "( 5% )", the charging setting gives the localized charging text in
    // parentheses, and no settings gives "".
    EXPECT_EQ(batteries(), (std::vector<std::string>{"( 5% )", charging, "", "( 80% )"}));
    EXPECT_EQ(table->cellAt(0)->penNameTextFiled->toolTip(), QStringLiteral("Pen 0"));
}

TEST_F(QuickAccessPenTableTest, AClickGivesThePensLookMarksTheRowAndOpensThatPensPanel)
{
    for (int pen = 0; pen < 3; ++pen)
        addPen(pen, setting(50, 10));
    showPanel();
    world.log.entries.clear();

    const QRect row1 = tableView().visualRect(tableView().model()->index(1, 0));
    // A click first selects the row, fills it with the highlight colour and shows a pointing
    // cursor; everything else waits for the next turn.
    QTest::mouseClick(tableView().viewport(), Qt::LeftButton, {}, row1.center());
    // Until the next turn the row is selected and filled.
    EXPECT_EQ(tableView().selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(tableView().palette().color(QPalette::Highlight), *shell::Theme::color("#LNB_Bg2"));
    EXPECT_EQ(table->cellAt(1)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(host->kind(), "");

    // After the turn the click is logged as "quorvelLook", only row 1 carries the connect mark,
    // the pen's name takes "#LNB_F3", host shows that pen's panel, and the selection is cleared.
    queue->pump();
    EXPECT_EQ(world.log.entries, std::vector<std::string>{"quorvelLook"});
    EXPECT_EQ(marks(), (std::vector<std::string>{"ic-disconnect", "ic-connect", "ic-disconnect"}));
    EXPECT_EQ(table->cellAt(1)->penNameTextFiled->palette().color(QPalette::WindowText),
              *shell::Theme::color("#LNB_F3"));
    EXPECT_EQ(host->kind(), "penInfoSVC");
    EXPECT_EQ(shownPenInfoMac(), macOf(1));
    EXPECT_TRUE(tableView().selectionModel()->selectedRows().isEmpty());

    // The panel's own fill ran with the MAC its maker was given.
    EXPECT_EQ(qobject_cast<PenInfoSplitViewController*>(host->panel())->outlets().penNameTextField->text(),
              QStringLiteral("Pen 1"));
}

TEST_F(QuickAccessPenTableTest, AChoiceMarksRowsOutOfViewAndAnUnknownMacChangesNothing)
{
    for (int pen = 0; pen < 5; ++pen)
        addPen(pen, setting(50, 10));
    showPanel();
    tableView().scrollToTop();
    world.log.entries.clear();

    // A choice made by notification marks row 4 even though the list is scrolled to the top.
    world.notifications.post(names::splitViewItemChangedToPenInfo, {{"mac", macOf(4)}});
    queue->pump();
    EXPECT_EQ(marks(), (std::vector<std::string>{"ic-disconnect", "ic-disconnect", "ic-disconnect", "ic-disconnect",
                                                 "ic-connect"}));
    EXPECT_EQ(shownPenInfoMac(), macOf(4));

    tableView().scrollToTop();
    QTest::mouseClick(tableView().viewport(), Qt::LeftButton, {},
                      tableView().visualRect(tableView().model()->index(0, 0)).center());
    queue->pump();
    EXPECT_EQ(marks(), (std::vector<std::string>{"ic-connect", "ic-disconnect", "ic-disconnect", "ic-disconnect",
                                                 "ic-disconnect"}));
    EXPECT_EQ(shownPenInfoMac(), macOf(0));

    QPointer<QWidget> shown = host->panel();
    world.log.entries.clear();
    // A MAC that is not listed logs nothing, keeps the same panel in host and leaves the mark on
    // row 0.
    world.notifications.post(names::splitViewItemChangedToPenInfo, {{"mac", std::string("0123456789ab")}});
    queue->pump();
    EXPECT_TRUE(world.log.entries.empty());
    EXPECT_EQ(host->panel(), shown.data());
    EXPECT_EQ(marks()[0], "ic-connect");

    // The information panel's back button clears every mark.
    world.notifications.post(names::penSelectionShouldRemove);
    EXPECT_EQ(marks(), std::vector<std::string>(5, "ic-disconnect"));
}

// Marks and battery texts follow the pen's MAC, not its row: after pen 0 moves last, its "( 10% )"
// and its mark move to row 2.
TEST_F(QuickAccessPenTableTest, EachRowShowsItsOwnPenAfterTheOrderChanges)
{
    addPen(0, setting(10, 0));
    addPen(1, std::nullopt);
    addPen(2, setting(90, 0));
    showPanel();
    world.notifications.post(names::splitViewItemChangedToPenInfo, {{"mac", macOf(0)}});
    queue->pump();
    ASSERT_EQ(marks(), (std::vector<std::string>{"ic-connect", "ic-disconnect", "ic-disconnect"}));
    ASSERT_EQ(batteries(), (std::vector<std::string>{"( 10% )", "", "( 90% )"}));

    // Pen 0 is registered again: the store now lists it last.
    ASSERT_TRUE(store::deletePen(macOf(0), account));
    ASSERT_TRUE(store::addMyPen(account, macOf(0), "Pen 0", true, "uuid"));
    reloadList();
    ASSERT_EQ(table->myConnectedPenList().back().mac, macOf(0));
    EXPECT_EQ(batteries(), (std::vector<std::string>{"", "( 90% )", "( 10% )"}));
    EXPECT_EQ(marks(), (std::vector<std::string>{"ic-disconnect", "ic-disconnect", "ic-connect"}));
}

// With no pens, clearing the marks leaves only the emptied selection, and no panel opens in host.
TEST_F(QuickAccessPenTableTest, ClearingTheMarksOfAnEmptyListOnlyClearsTheSelection)
{
    showPanel();
    world.notifications.post(names::penSelectionShouldRemove);
    EXPECT_TRUE(tableView().selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(host->kind(), "");
}
