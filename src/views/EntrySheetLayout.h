#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel::views {

// The views of a sheet that asks for one entry: a heading, a prompt, the entry field, a message
// line, and the close and confirm buttons. Neither button is the dialog's default, so Return in
// the field reaches the sheet's own handling and never clicks one.
struct EntrySheetViews {
    QLabel* heading = nullptr;
    QLabel* prompt = nullptr;
    QLineEdit* entry = nullptr;
    QLabel* message = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* confirmButton = nullptr;
};

EntrySheetViews buildEntrySheet(QDialog& sheet);

} // namespace quorvel::views
