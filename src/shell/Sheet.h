#pragma once

#include "shell/ServiceConstants.h"

#include <QDialog>
#include <QString>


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
    void present();
    void endSheet(SheetResponse response);

    void done(int result) override;

Q_SIGNALS:
    void ended(quorvel::shell::SheetResponse response);

private:
    QString identifier_;
    bool ended_ = false;
};

// Marks a window shown as a sheet that is no Sheet (a message box, a folder chooser), so that
// removeAllAttachedSheets() closes it.
void markAsAlertSheet(QWidget& window);

// Ends every open sheet of every window with Stop, except the import sheet, and closes the alert
// sheets. From any thread: the work is queued on the main thread and this returns at once.
void removeAllAttachedSheets();

// Sign-out's ending: every open sheet, the import sheet included, at once. Main thread.
void endEveryAttachedSheet();

} // namespace quorvel::shell
