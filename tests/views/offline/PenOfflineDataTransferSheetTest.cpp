// The stored-notes sheet as a widget: how it is made and presented, what its controls do, how it ends.
#include "OfflineSheetFixture.h"

#include "shell/Localization.h"
#include "shell/window/Sheet.h"
#include "shell/window/StoryboardFactory.h"
#include "views/peninfo/PenSheetFields.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using namespace quorvel::views::test;
using quorvel::shell::SheetResponse;

namespace {

// Tests the stored-notes sheet as a widget. One test builds it through the storyboard factory and
// presents it over the fixture's window, one shows it bare, one drives its rows and controls, and
// one ends it by key. The fixture's fake pen records what it receives, and this helper counts the
// non-empty requests whose first byte is 0x21, so a test can tell whether the sheet asked the pen.
// Session calls are also made directly, which gives the rows their pages, progress and completion
// without pen replies.
std::size_t noteListRequests(const fakes::FakePen& pen)
{
    // Empty requests are skipped before the first byte is read.
    std::size_t count = 0;
    for (const auto& request : pen.receivedRequests())
        count += !request.empty() && request[0] == 0x21 ? 1 : 0;
    return count;
}

class OfflineSheet : public OfflineSheetFixture {
protected:
    // Every lookup goes by object name and dereferences without a check, so a renamed child
    // crashes the test instead of failing one expectation.
    QTableWidget* table() const { return sheet->findChild<QTableWidget*>("tableView"); }
    QCheckBox* selectAll() const { return sheet->findChild<QCheckBox*>("selectAllOfflineDataButton"); }
    QPushButton* transferButton() const { return sheet->findChild<QPushButton*>("offlineDataTransferButton"); }
    // Each note is a widget set in column 0, and its tick, labels and progress bar are found as
    // children of that widget.
    QWidget* cell(int row) const { return table()->cellWidget(row, 0); }
    QCheckBox* tick(int row) const { return cell(row)->findChild<QCheckBox*>("addDownloadListCheckBox"); }
    QString text(int row, const char* name) const { return cell(row)->findChild<QLabel*>(name)->text(); }

    // As the pen information panel opens it: the view factory's widget, told its pen through its
    // properties, presented over the window; null without a maker.
    PenOfflineDataTransferViewController* openAsThePanelDoes()
    {
        // Null until a maker is registered on this factory, which the first test checks before
        // registering one.
        QWidget* made = storyboard.makePenOfflineDataTransferVC();
        if (!made)
            return nullptr;
        // The pen and a one-pen connected list go in through the widget's properties instead of
        // the setters used when the sheet is built directly.
        setOfflineDataSheetFields(*made, kPen, {kPen});
        EXPECT_TRUE(shell::presentSheet(made, window, {}));
        // Null if the factory made a widget of another type.
        return qobject_cast<PenOfflineDataTransferViewController*>(made);
    }

    // Without the sheet until a test registers it.
    shell::StoryboardFactory storyboard;
};

} // namespace

TEST_F(OfflineSheet, TheFactoryMakesItOverThePresentersWindowForOnePenAndItEndsWithStopFromTheRegistry)
{
    EXPECT_EQ(openAsThePanelDoes(), nullptr);  // no maker yet
    // The connected pen holds one note with no pages.
    connectPen({{3, 27, 610, {}}});
    registerPenOfflineDataTransferMaker(storyboard, services());
    sheet = openAsThePanelDoes();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shell::StoryboardFactory::identifierOf(sheet), "penOfflineDataTransferVC");
    EXPECT_EQ(sheet->session().flow().connectedPenMacList(), std::vector<std::string>{kPen});
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), QStringLiteral("My Pen"));
    // Rows fill only as events run, so the test pumps until the one note appears and then checks
    // that exactly one note-list request went out.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return rows().size() == 1; }));
    EXPECT_EQ(noteListRequests(*pen), 1u);

    std::optional<SheetResponse> ended;
    QObject::connect(sheet, &shell::Sheet::ended, [&](SheetResponse response) { ended = response; });
    // Removing every attached sheet ends this one with Stop, but not at once, hence the second
    // wait.
    shell::removeAllAttachedSheets();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, SheetResponse::Stop);
}

TEST_F(OfflineSheet, ShownWithoutAWindowToHangFromItAsksNoPen)
{
    connectPen({{3, 27, 610, {}}});
    PenOfflineDataTransferServices made = services();
    // An empty name makes the header fall back to the address in upper case, in colon-separated
    // pairs.
    made.penName = [](const std::string&) { return std::string(); };
    sheet = new PenOfflineDataTransferViewController(std::move(made), nullptr);
    sheet->setPenMacAddress(kPen);
    sheet->setConnectedPenMacList({kPen});
    // Shown with no parent and never presented, the sheet sends no request even after settling.
    sheet->show();
    settle();
    EXPECT_EQ(noteListRequests(*pen), 0u);
    // A pen without a name is shown by its address.
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), QStringLiteral("A1:B2:C3:D4:E5:F6"));
}

TEST_F(OfflineSheet, TheControlsTickNotesAndTheRowsShowPagesProgressAndDone)
{
    // A connected pen with no notes.
    connectPen({});
    pen->onRequest(pen::CMD::REQ1_OFFLINE_DATA, std::vector<pen::Bytes>{});  // the test reports the chunks
    openSheet(services());
    settle();
    // Only the second note gets a page list, and the first keeps no page count.
    sheet->session().noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}});
    sheet->session().pageListReceived(kPen, {true, 3, 27, 611, {1, 2, 3}});
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(table()->rowHeight(0), 110);
    // With the fixture's services the first row's name reads UNKNOWN.
    EXPECT_EQ(text(0, "noteNameTextField"), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(text(1, "numberOfPageTextField"), shell::localized("OfflineData_pageCount").arg(3));

    // Select-all ticks every row, and unticking one row clears both select-all and the flow's
    // move-all flag while the other tick stays.
    QTest::mouseClick(selectAll(), Qt::LeftButton);
    EXPECT_TRUE(tick(0)->isChecked() && tick(1)->isChecked());
    tick(1)->click();
    EXPECT_FALSE(selectAll()->isChecked());
    EXPECT_FALSE(sheet->session().flow().isMoveAllOfflineData());
    EXPECT_TRUE(tick(0)->isChecked());

    // The button is disabled while moving, and progress 60 lands on row 0, the only ticked note.
    QTest::mouseClick(transferButton(), Qt::LeftButton);
    EXPECT_FALSE(transferButton()->isEnabled());
    const OfflineNoteKey first{kPen, 3, 27, 610};
    sheet->session().progressReceived(60);
    EXPECT_EQ(cell(0)->findChild<QProgressBar*>("downloadProgressIndicator")->value(), 60);
    EXPECT_EQ(text(0, "stateLabel"), shell::localized("OfflineData_moving"));
    // A handled chunk marks the row moved, disables its tick, fills its bar to 100 and re-enables
    // the transfer button.
    sheet->session().chunkHandled(first, true, true);
    EXPECT_EQ(text(0, "stateLabel"), shell::localized("OfflineData_moved"));
    EXPECT_FALSE(tick(0)->isEnabled());
    EXPECT_TRUE(transferButton()->isEnabled());
    EXPECT_EQ(cell(0)->findChild<QProgressBar*>("downloadProgressIndicator")->value(), 100);
}

TEST_F(OfflineSheet, CancelEndsItWithCancel)
{
    openSheet(services());
    std::optional<SheetResponse> ended;
    QObject::connect(sheet, &shell::Sheet::ended, [&](SheetResponse response) { ended = response; });
    // Escape ends the sheet with Cancel with no event wait, unlike removing all sheets, and leaves
    // the flow ended.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(ended, SheetResponse::Cancel);
    EXPECT_TRUE(sheet->session().flow().ended());
}
