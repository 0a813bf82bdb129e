/*
 * Implements the window-modal sheet dialog and the sweeps that end open sheets on all top-level
 * windows. A sheet ends once through done(), which maps the raw result to a SheetResponse before
 * emitting ended. The sweeps look only at visible direct children that are windows. Sheets are
 * ended with Stop, and widgets with the alert-sheet property are closed.
 */
#include "shell/window/Sheet.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QPointer>

namespace quorvel::shell {
namespace {

constexpr const char* kAlertSheetProperty = "quorvelAlertSheet";

void endAttachedSheets(QWidget& window, bool spareImport)
{
    // Direct children suffice because the constructor and present() parent each sheet to a
    // top-level window.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() || !child->isVisible())
            continue;
        if (auto* sheet = qobject_cast<Sheet*>(child)) {
            if (!spareImport || sheet->identifier() != QLatin1String(kDataTransferSheetIdentifier))
                sheet->endSheet(SheetResponse::Stop);
        } else if (child->property(kAlertSheetProperty).toBool()) {
            child->close();
        }
    }
}

// A sheet's ending may close other windows: each is looked up again before its turn.
void endSheetsOfEveryWindow(bool spareImport)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            endAttachedSheets(*window, spareImport);
    }
}

} // namespace

Sheet::Sheet(QWidget* presenter, QString identifier)
    : QDialog(presenter ? presenter->window() : nullptr), identifier_(std::move(identifier))
{
    setObjectName(identifier_);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
}

void Sheet::present()
{
    open();
}

void Sheet::present(QWidget* presenter)
{
    // Reparenting keeps it a window of its own, modal on the presenter's window.
    if (presenter && parentWidget() != presenter->window())
        setParent(presenter->window(), windowFlags());
    // open() returns at once; the outcome arrives later through done().
    open();
}

void Sheet::endSheet(SheetResponse response)
{
    done(rawValue(response));
}

void Sheet::done(int result)
{
    // A second end, such as a sweep after the user already answered, is ignored, so ended is
    // emitted only once.
    if (ended_)
        return;
    ended_ = true;
    QDialog::done(result);
    const auto response = fromRawValue<SheetResponse>(result);
    // A result outside SheetResponse is traced and reported as Cancel.
    if (!response)
        platform::trace("sheet", identifier_.toStdString(), "ended with an undefined response", result);
    emit ended(response.value_or(SheetResponse::Cancel));
}

bool presentSheet(QWidget* made, QWidget& presenter, std::function<void(SheetResponse)> ended)
{
    auto* sheet = qobject_cast<Sheet*>(made);
    if (!sheet) {
        platform::trace("presentSheet: not a sheet... return");
        delete made;
        return false;
    }
    // The presenter is the receiver, so ended is not called after the presenter is destroyed.
    if (ended)
        QObject::connect(sheet, &Sheet::ended, &presenter, std::move(ended));
    sheet->present(&presenter);
    return true;
}

void markAsAlertSheet(QWidget& window)
{
    window.setProperty(kAlertSheetProperty, true);
}

void removeAllAttachedSheets()
{
    platform::trace("Remove ALL Attached Sheet");
    // Posted rather than run, so a caller on any thread returns at once; true spares the import
    // sheet.
    platform::postToMain([] { endSheetsOfEveryWindow(true); });
}

void endEveryAttachedSheet()
{
    endSheetsOfEveryWindow(false);
}

} // namespace quorvel::shell
