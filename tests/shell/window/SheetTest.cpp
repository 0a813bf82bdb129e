// Sheets end with their response; removeAllAttachedSheets() ends all but the import sheet, sign-out all.
#include "gallery/WidgetTests.h"
#include "shell/window/AlertBox.h"
#include "shell/window/QtAlerts.h"
#include "shell/window/Sheet.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <thread>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// Builds a sheet on the window, records the response it ends with, and presents it. The QPointer
// turns null once the sheet is deleted.
struct PresentedSheet {
    PresentedSheet(QWidget& window, const char* identifier) : sheet(new Sheet(&window, QString::fromLatin1(identifier)))
    {
        // The lambda keeps this struct's address, so a PresentedSheet must stay where it was
        // built. Using the sheet as context ends the connection when the sheet is destroyed.
        QObject::connect(sheet, &Sheet::ended, sheet, [this](SheetResponse r) { response = r; });
        sheet->present();
    }
    QPointer<Sheet> sheet;
    std::optional<SheetResponse> response;
};

} // namespace

TEST(Sheet, EndsOnceWithItsResponseAndGoesAway)
{
    test::widgetApplication();
    QWidget window;
    window.show();
    PresentedSheet pen(window, "passwordVC");
    EXPECT_TRUE(pen.sheet->isVisible());
    EXPECT_EQ(pen.sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(pen.sheet->parentWidget(), &window);
    // Only the first endSheet counts; the Cancel after it leaves the response at OK.
    pen.sheet->endSheet(SheetResponse::OK);
    pen.sheet->endSheet(SheetResponse::Cancel);
    EXPECT_EQ(pen.response, SheetResponse::OK);
    // The sheet is deleted later, through the event loop, so the test waits for the pointer to
    // clear.
    EXPECT_TRUE(test::processEventsUntil([&] { return pen.sheet.isNull(); }));
}

TEST(Sheet, RemovingAllFromAWorkerStopsPenSheetsKeepsTheImportSheetAndClosesAlertSheets)
{
    test::widgetApplication();
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    PresentedSheet pen(first, "passwordVC");
    PresentedSheet import(first, kDataTransferSheetIdentifier);
    QtAlerts alerts(nullptr);
    alerts.showSheetAlert(&second, QStringLiteral("Title"), QStringLiteral("Message"));
    QPointer<QMessageBox> alert = second.findChild<QMessageBox*>();
    ASSERT_TRUE(alert);

    // Called from another thread and joined. The sheets are only reached once the main thread
    // processes events, hence the wait below.
    std::thread([] { removeAllAttachedSheets(); }).join();
    // The alert sheet counts as gone when it is either deleted or hidden.
    ASSERT_TRUE(test::processEventsUntil([&] { return pen.response.has_value() && (alert.isNull() || !alert->isVisible()); }));
    EXPECT_EQ(pen.response, SheetResponse::Stop);
    // Stop's raw value is -1000.
    EXPECT_EQ(rawValue(*pen.response), -1000);
    // The import sheet survives, still visible and with no response.
    ASSERT_TRUE(import.sheet);
    EXPECT_TRUE(import.sheet->isVisible());
    EXPECT_FALSE(import.response);
    import.sheet->endSheet(SheetResponse::Cancel);
}

TEST(Sheet, SignOutsEndingStopsEverySheetTheImportSheetIncluded)
{
    test::widgetApplication();
    QWidget window;
    window.show();
    PresentedSheet pen(window, "passwordVC");
    PresentedSheet import(window, kDataTransferSheetIdentifier);
    // Run on the main thread, the responses are set before the call returns, so no event
    // processing is needed.
    endEveryAttachedSheet();
    EXPECT_EQ(pen.response, SheetResponse::Stop);
    EXPECT_EQ(import.response, SheetResponse::Stop);
}
