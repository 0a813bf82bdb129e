#pragma once

#include "shell/ServiceConstants.h"

#include <QDialog>
#include <QString>

#include <functional>


namespace quorvel::shell {

// The recording-device import sheet: the one sheet that removeAllAttachedSheets() leaves open.
inline constexpr const char* kDataTransferSheetIdentifier = "dataTransferVC";

// A sheet: a dialog, window-modal on its presenter's window, known by its view identifier
// ("passwordVC", "dataTransferVC", ...). Present it with present(); it ends exactly once, with
// endSheet(response) or when closed (Cancel), emits `ended` and deletes itself.
class Sheet : public QDialog {
    Q_OBJECT
public:
    Sheet(QWidget* presenter, QString identifier);

    const QString& identifier() const { return identifier_; }
    bool isEnded() const { return ended_; }
    void present();
    // A sheet the view factory made without a presenter goes onto the presenter's window first.
    void present(QWidget* presenter);
    void endSheet(SheetResponse response);

    void done(int result) override;

Q_SIGNALS:
    void ended(quorvel::shell::SheetResponse response);

private:
    QString identifier_;
    bool ended_ = false;
};

// Presents a sheet that the view factory made (parentless) on the presenter's window; `ended` runs with
// its response while the presenter lives. False, with the made widget deleted, when it is no sheet.
bool presentSheet(QWidget* made, QWidget& presenter, std::function<void(SheetResponse)> ended);

// Marks a window shown as a sheet that is no Sheet (a message box, a folder chooser), so that
// removeAllAttachedSheets() closes it.
void markAsAlertSheet(QWidget& window);

// Ends every open sheet of every window with Stop, except the import sheet, and closes the alert
// sheets. From any thread: the work is queued on the main thread and this returns at once.
void removeAllAttachedSheets();

// Sign-out's ending: every open sheet, the import sheet included, at once. Main thread.
void endEveryAttachedSheet();

} // namespace quorvel::shell
