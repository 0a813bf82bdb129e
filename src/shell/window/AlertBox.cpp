#include "shell/window/AlertBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel::shell {
namespace {
constexpr int kAlertTextWidth = 300;
}

QMessageBox* makeAlertBox(QWidget* parent, const QString& title, const QString& message, const QStringList& buttonTitles)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Quorvel"));
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message.left(kMaximumAlertTextLength));
    // The informative label would take the text as rich text and open its links.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setOpenExternalLinks(false);
        informative->setMinimumWidth(kAlertTextWidth);  // a short message still reads as one or two lines
    }
    for (qsizetype i = 0; i < buttonTitles.size(); ++i) {
        QPushButton* button = box->addButton(buttonTitles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i + 1));
        if (i == 0)
            box->setDefaultButton(button);
    }
    return box;
}

} // namespace quorvel::shell
