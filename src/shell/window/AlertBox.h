#pragma once

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace quorvel::shell {

// The longest message an alert shows; longer ones are cut.
inline constexpr int kMaximumAlertTextLength = 2048;

// A warning-style message box, configured but not shown: `title` in bold, the message as plain
// informative text (never markup or links), the buttons in the given order, named "alertButton1", ...
QMessageBox* makeAlertBox(QWidget* parent, const QString& title, const QString& message, const QStringList& buttonTitles);

} // namespace quorvel::shell
