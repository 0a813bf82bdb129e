// The register sheet's views and texts.
#include "views/register/PenRegisterViewController.h"

#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Scrollers.h"
#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvel::views {

// Builds the column top to bottom: title and message from the shared sheet layout, progress row,
// not-found text, Bluetooth text, list, buttons. Every label starts empty and is filled by
// retranslate() at the end.
void PenRegisterViewController::buildViews()
{
    setFixedSize(440, 420);
    const SheetLayout sheet = makeSheetLayout(*this, 10);
    QVBoxLayout* column = sheet.column;
    titleTextField_ = sheet.title;
    messageTextField_ = sheet.message;

    progressStackView_ = new QWidget(this);
    progressStackView_->setObjectName(QStringLiteral("progressStackView"));
    auto* progress = new QHBoxLayout(progressStackView_);
    progress->setContentsMargins(0, 4, 0, 4);
    progressIndicator_ = new QProgressBar(progressStackView_);
    progressIndicator_->setObjectName(QStringLiteral("progressIndicator"));
    // The percentage text means nothing while the bar is in busy mode, so it is hidden.
    progressIndicator_->setTextVisible(false);
    progressIndicator_->setFixedSize(120, 6);
    progressTextField_ = new QLabel(progressStackView_);
    progress->addWidget(progressIndicator_);
    progress->addWidget(progressTextField_, 1);
    column->addWidget(progressStackView_);

    penNotFoundTextField_ = new QLabel(this);
    penNotFoundTextField_->setObjectName(QStringLiteral("penNotFoundTextField"));
    penNotFoundTextField_->setWordWrap(true);
    penNotFoundTextField_->setAlignment(Qt::AlignCenter);
    // The not-found and Bluetooth labels start hidden. scanStop() and setBluetoothUnavailable()
    // show them, and each shares the column's stretch with the list.
    penNotFoundTextField_->hide();
    column->addWidget(penNotFoundTextField_, 1);

    bluetoothUnavailableTextField_ = new QLabel(this);
    bluetoothUnavailableTextField_->setObjectName(QStringLiteral("bluetoothUnavailableTextField"));
    bluetoothUnavailableTextField_->setWordWrap(true);
    bluetoothUnavailableTextField_->setAlignment(Qt::AlignCenter);
    bluetoothUnavailableTextField_->hide();
    column->addWidget(bluetoothUnavailableTextField_, 1);

    tableView_ = new QListWidget(this);
    tableView_->setObjectName(QStringLiteral("penRegisterTableView"));
    tableView_->setVerticalScrollBar(new shell::SettingScroller(tableView_));
    // Qt selection is off. The chosen row is kept in clickedRow_ and drawn by each cell's
    // setSelected().
    tableView_->setSelectionMode(QAbstractItemView::NoSelection);
    tableView_->setFrameShape(QFrame::NoFrame);
    // The border uses the theme colour "#L2", or light gray when the theme has no such colour.
    tableView_->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; }")
                                  .arg(shell::Theme::color("#L2").value_or(QColor(Qt::lightGray)).name()));
    // Mouse presses on a list land on its viewport, not the list itself, so the filter sits there.
    // eventFilter() turns releases and double clicks into row actions.
    tableView_->viewport()->installEventFilter(this);
    column->addWidget(tableView_, 1);

    auto* buttons = new QHBoxLayout;
    closeButton_ = new shell::WhiteButton(QString(), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    reScanButton_ = new shell::BlueButton(QString(), this);
    reScanButton_->setObjectName(QStringLiteral("reScanButton"));
    connectButton_ = new shell::BlueButton(QString(), this);
    connectButton_->setObjectName(QStringLiteral("connectButton"));
    // Connect stays disabled until tableViewCellClickAction() gets a row of 0 or more.
    connectButton_->setEnabled(false);
    buttons->addWidget(closeButton_);
    buttons->addStretch(1);
    buttons->addWidget(reScanButton_);
    buttons->addWidget(connectButton_);
    column->addLayout(buttons);
    connect(closeButton_, &QPushButton::clicked, this, &PenRegisterViewController::closeButtonAction);
    connect(reScanButton_, &QPushButton::clicked, this, &PenRegisterViewController::reScanButtonAction);
    connect(connectButton_, &QPushButton::clicked, this, &PenRegisterViewController::connectButtonAction);
    // Must run last, because retranslate() dereferences every label and button created above.
    retranslate();
}

void PenRegisterViewController::retranslate()
{
    // The same text serves as both window title and heading.
    setWindowTitle(shell::localized("PenRegister_title"));
    titleTextField_->setText(shell::localized("PenRegister_title"));
    messageTextField_->setText(shell::localized("PenRegister_message"));
    progressTextField_->setText(shell::localized("PenRegister_searching"));
    penNotFoundTextField_->setText(shell::localized("PenRegister_penNotFound"));
    bluetoothUnavailableTextField_->setText(shell::localized("PenRegister_bluetoothUnavailable"));
    closeButton_->setText(shell::localized("PenRegister_close"));
    reScanButton_->setText(shell::localized("PenRegister_rescan"));
    connectButton_->setText(shell::localized("PenRegister_connect"));
}

void PenRegisterViewController::changeEvent(QEvent* event)
{
    // Texts are refreshed before the base class handles the event, so a language switch updates
    // the sheet while it is open.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    shell::Sheet::changeEvent(event);
}

// A range of 0 to 0 is QProgressBar's busy mode. A range of 0 to 1 leaves a still bar.
void PenRegisterViewController::setScanning(bool scanning)
{
    // A busy bar while scanning; still and hidden otherwise.
    progressIndicator_->setRange(0, scanning ? 0 : 1);
    progressStackView_->setVisible(scanning);
}

void PenRegisterViewController::setBluetoothUnavailable(bool unavailable)
{
    // Computed before the assignment, so the signal fires only on a real switch. A repeat call
    // with the same value still sets visibility but emits nothing.
    const bool changed = bluetoothUnavailable_ != unavailable;
    bluetoothUnavailable_ = unavailable;
    // Going back to available only hides the message. Showing the list or the not-found text again
    // is left to the callers.
    bluetoothUnavailableTextField_->setVisible(unavailable);
    if (unavailable) {
        // The message alone: no busy bar that never ends, no list of pens out of reach.
        setScanning(false);
        tableView_->hide();
        penNotFoundTextField_->hide();
    }
    if (changed)
        emit bluetoothUnavailableChanged(unavailable);
}

} // namespace quorvel::views
