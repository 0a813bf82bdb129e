// The management panel's views, their texts, and the table's rows.
#include "views/management/ManagementSplitViewController.h"

#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Scrollers.h"
#include "shell/controls/Theme.h"
#include "views/management/ManagementCells.h"
#include "views/PanelLooks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

// A named, empty frame that the caller fills and lays out.
QFrame* box(QWidget* parent, const char* name)
{
    auto* view = new QFrame(parent);
    view->setObjectName(QLatin1String(name));
    return view;
}

} // namespace

void ManagementSplitViewController::buildViews()
{
    // The whole panel is one column: a header row, then the no-pen box and the table box, each
    // with stretch 1.
    setBackgroundColor(*this, shell::Theme::color("#Bg1"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 32, 40, 24);
    column->setSpacing(20);

    titleTextField_ = new QLabel(this);
    titleTextField_->setObjectName(QStringLiteral("titleTextField"));
    QFont titleFont = titleTextField_->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::Bold);
    titleTextField_->setFont(titleFont);
    setTextColor(*titleTextField_, shell::Theme::color("#F1").value_or(QColor(Qt::black)));
    progressIndicator_ = new QProgressBar(this);
    progressIndicator_->setObjectName(QStringLiteral("progressIndicator"));
    progressIndicator_->setRange(0, 0);  // busy
    progressIndicator_->setTextVisible(false);
    progressIndicator_->setFixedSize(80, 6);
    progressIndicator_->hide();
    // Stored notes are opened from the pen information panel: this one stays out of sight.
    penDataTransferButton_ = new shell::BlueButton(QString(), this);
    penDataTransferButton_->setObjectName(QStringLiteral("penDataTransferButton"));
    penDataTransferButton_->hide();
    deviceSearchButton_ = new shell::BlueButton(QString(), this);
    deviceSearchButton_->setObjectName(QStringLiteral("deviceSearchButton"));
    connect(deviceSearchButton_, &QPushButton::clicked, this, &ManagementSplitViewController::deviceSearchButtonAction);
    // Shown only while a USB pen dongle is plugged in.
    calibrationButton_ = new shell::BlueButton(QString(), this);
    calibrationButton_->setObjectName(QStringLiteral("calibrationButton"));
    calibrationButton_->hide();
    // Both hidden buttons are already connected, so showing one makes it work at once.
    connect(calibrationButton_, &QPushButton::clicked, this, &ManagementSplitViewController::calibrationButtonAction);
    connect(penDataTransferButton_, &QPushButton::clicked, this,
            &ManagementSplitViewController::penDataTransferButtonAction);
    // Left to right: the title, a stretch, then the busy bar and the buttons, so everything but
    // the title sits at the right edge.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(titleTextField_);
    header->addStretch(1);
    header->addWidget(progressIndicator_);
    header->addWidget(penDataTransferButton_);
    header->addWidget(calibrationButton_);
    header->addWidget(deviceSearchButton_);
    column->addLayout(header);

    noPenBox_ = box(this, "noPenBox");
    setBackgroundColor(*noPenBox_, shell::Theme::color("#Bg2"));
    noPenTextField_ = new QLabel(noPenBox_);
    noPenTextField_->setObjectName(QStringLiteral("noPenTextField"));
    noPenTextField_->setAlignment(Qt::AlignCenter);
    noPenTextField_->setWordWrap(true);
    setTextColor(*noPenTextField_, shell::Theme::color("#F3").value_or(QColor(Qt::darkGray)));
    auto* noPen = new QVBoxLayout(noPenBox_);
    noPen->setContentsMargins(40, 40, 40, 40);
    noPen->addWidget(noPenTextField_);
    column->addWidget(noPenBox_, 1);

    penExistBox_ = box(this, "penExistBox");
    auto* penExist = new QVBoxLayout(penExistBox_);
    penExist->setContentsMargins(0, 0, 0, 0);
    tableView_ = new QScrollArea(penExistBox_);
    tableView_->setObjectName(QStringLiteral("managementTableView"));
    tableView_->setFrameShape(QFrame::NoFrame);
    // Resizable so the table widget follows the viewport's width; with the horizontal bar off,
    // rows never scroll sideways.
    tableView_->setWidgetResizable(true);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is replaced by the program's own scroller, which the scroll area takes
    // over.
    tableView_->setVerticalScrollBar(new shell::SettingScroller(tableView_));
    // Created without a parent; setWidget below gives the scroll area ownership of it.
    auto* table = new QWidget;
    setBackgroundColor(*table, shell::Theme::color("#Bg1"));
    tableRows_ = new QVBoxLayout(table);
    tableRows_->setContentsMargins(0, 0, 0, 0);
    tableRows_->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top; fillTable inserts each row before it.
    tableRows_->addStretch(1);
    tableView_->setWidget(table);
    penExist->addWidget(tableView_);
    column->addWidget(penExistBox_, 1);
    // The texts are set, and the table filled, only once all the views exist.
    retranslate();
}

void ManagementSplitViewController::retranslate()
{
    titleTextField_->setText(shell::localized("Management_title"));
    deviceSearchButton_->setText(shell::localized("Management_deviceSearch"));
    calibrationButton_->setText(shell::localized("Management_calibration"));
    penDataTransferButton_->setText(shell::localized("Management_penDataTransfer"));
    noPenTextField_->setText(shell::localized("Management_noPen"));
    // A language change therefore rebuilds every row, since row texts are set only when the cells
    // are made.
    fillTable();
}

void ManagementSplitViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QWidget* ManagementSplitViewController::cellAt(int row) const
{
    // cells_ is in row order, so row -1 or row cells_.size() gives nullptr instead of a cell.
    return row >= 0 && row < static_cast<int>(cells_.size()) ? cells_[static_cast<std::size_t>(row)] : nullptr;
}

void ManagementSplitViewController::fillTable()
{
    // A button of an old row may be the caller: the rows go on the next turn.
    for (QWidget* cell : cells_) {
        tableRows_->removeWidget(cell);
        // Hidden so it leaves the screen at once, ahead of its deferred deletion.
        cell->hide();
        cell->deleteLater();
    }
    // Emptied at once, so cellAt and the new rows below see only the new cells.
    cells_.clear();
    QWidget* table = tableView_->widget();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const ManagementRow& row = rows_[index];
        // Handlers capture the row index, not the cell, so a click reports the row's index as it
        // stood when the table was filled.
        const int at = static_cast<int>(index);
        QWidget* cell = nullptr;
        switch (row.type) {
        case TableRowType::Connected: {
            auto* connected = new ManagementTableConnectedCellView(table);
            connected->penNameTextField->setText(QString::fromStdString(row.penName));
            connected->macAddressTextField->setText(QString::fromStdString(row.displayMac));
            connected->batteryLevelTextField->setText(
                row.batteryTextKey ? shell::localized(*row.batteryTextKey) : QString::fromStdString(row.batteryText));
            setImageNamed(*connected->batteryLevelImageView, row.batteryImage);
            connected->disconnectPenButton->setText(shell::localized("Management_disconnect"));
            connect(connected->disconnectPenButton, &QPushButton::clicked, this,
                    [this, at] { disConnectPenButtonAction(at); });
            connect(connected, &ManagementTableConnectedCellView::selected, this,
                    [this, at] { tableViewSelectionDidChange(at); });
            cell = connected;
            break;
        }
        case TableRowType::Disconnected: {
            auto* disconnected = new ManagementTableDisconnctedCellView(table);
            disconnected->penNameTextField->setText(QString::fromStdString(row.penName));
            disconnected->macAddressTextField->setText(QString::fromStdString(row.displayMac));
            disconnected->connectPenButton->setText(shell::localized(row.connectTitleKey));
            // The system blue for the action, black for its pending state, where the theme lacks them.
            disconnected->connectPenButton->setContentTintColor(shell::Theme::color(row.connectTint).value_or(
                row.connectTint == "#F4" ? QColor(0x00, 0x7A, 0xFF) : QColor(Qt::black)));
            disconnected->connectPenButton->setEnabled(row.connectEnabled);
            disconnected->deregisterPenButton->setText(shell::localized("Management_deregister"));
            connect(disconnected->connectPenButton, &QPushButton::clicked, this, [this, at] { connectPenButtonAction(at); });
            connect(disconnected->deregisterPenButton, &QPushButton::clicked, this,
                    [this, at] { deregisterButtonAction(at); });
            cell = disconnected;
            break;
        }
        // Spacer rows carry no content; only their height from rowHeight and their object name
        // tell them apart.
        case TableRowType::Empty10:
        case TableRowType::Empty20:
            cell = new QWidget(table);
            cell->setObjectName(row.type == TableRowType::Empty10 ? QStringLiteral("managementTable10HeightEmptyCell")
                                                                  : QStringLiteral("managementTable20HeightEmptyCell"));
            break;
        }
        cell->setFixedHeight(rowHeight(row.type));
        // Each row is inserted at its own index, which is always before the trailing stretch: with
        // three rows, the stretch ends up at index 3.
        tableRows_->insertWidget(at, cell);
        // cells_[i] matches rows_[i], which cellAt relies on.
        cells_.push_back(cell);
    }
}

} // namespace quorvel::views
