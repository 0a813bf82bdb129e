/*
 * Fills the pen list under the smart-pen box with the account's connected pens and keeps track of
 * one chosen pen. seperateMyConnctedPenData rebuilds the list from the registered pens; on a later
 * turn, reloadPenTable sets the count, the table height and the rows, keeping the selected row
 * number. A selection is handled on a later turn: it gives the pens box its look, stores the pen's
 * mac in chosenMac_, marks that cell, puts the pen's info in the right item and clears the
 * selection, so the marks alone show the chosen pen. tableViewSelectionRemover clears chosenMac_
 * and the marks. Deferred steps carry a weak pointer to alive_, which the destructor resets.
 */
#include "views/quickaccess/QuickAccessPenTable.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/Localization.h"
#include "shell/window/RightItemHost.h"
#include "shell/controls/Theme.h"
#include "store/RegisteredPens.h"
#include "views/PanelLooks.h"
#include "views/peninfo/PenInfoFormatters.h"
#include "views/peninfo/PenInfoSplitViewController.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace quorvel::views {
namespace {

QColor named(std::string_view name)
{
    return shell::Theme::color(name).value_or(QColor(Qt::black));
}

} // namespace

// One row of the list: a connection dot, the pen's name taking the spare width, and the battery
// text.
QuickAccessTableCellView::QuickAccessTableCellView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("quickAccessTableCell"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 16, 0);
    row->setSpacing(10);
    isConnectedImageView = new QLabel(this);
    isConnectedImageView->setObjectName(QStringLiteral("isConnectedImageView"));
    isConnectedImageView->setFixedSize(10, 10);
    penNameTextFiled = makeTextLabel(this, "penNameTextFiled", 13, "#LNB_F2");
    // Long names are cut with an ellipsis rather than widening the panel.
    penNameTextFiled->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    batteryLevelTextField = makeTextLabel(this, "batteryLevelTextField", 13, "#LNB_F2");
    row->addWidget(isConnectedImageView);
    row->addWidget(penNameTextFiled, 1);
    row->addWidget(batteryLevelTextField);
    // Starts with the unmarked colours and the disconnected dot.
    setMarked(false);
}

void QuickAccessTableCellView::setPenName(const QString& name)
{
    // The full name is kept so it can be shortened again each time the width changes.
    penName_ = name;
    elidePenName();
}

void QuickAccessTableCellView::setBatteryText(const QString& text)
{
    batteryLevelTextField->setText(text);
}

QString QuickAccessTableCellView::batteryText() const
{
    return batteryLevelTextField->text();
}

void QuickAccessTableCellView::setMarked(bool marked)
{
    marked_ = marked;
    // Marked gives "#LNB_F3" and the connect dot; unmarked gives "#LNB_F2" and the disconnect dot.
    const QColor colour = named(marked ? "#LNB_F3" : "#LNB_F2");
    setTextColor(*penNameTextFiled, colour);
    setTextColor(*batteryLevelTextField, colour);
    setImageNamed(*isConnectedImageView, marked ? "ic-connect" : "ic-disconnect");
}

void QuickAccessTableCellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elidePenName();
}

void QuickAccessTableCellView::elidePenName()
{
    const int width = penNameTextFiled->width();
    // Before layout the width is 0 and the full name is shown; the next resize shortens it. The
    // tooltip always holds the full name.
    penNameTextFiled->setText(width > 0 ? penNameTextFiled->fontMetrics().elidedText(penName_, Qt::ElideRight, width)
                                        : penName_);
    penNameTextFiled->setToolTip(penName_);
}

QuickAccessPenTable::QuickAccessPenTable(QuickAccessSplitViewController& panel, pen::ZorPenHelper& hub)
    : panel_(panel)
    , hub_(hub)
    , tableView_(*panel.outlets().tableView)
    , alive_(std::make_shared<QuickAccessPenTable*>(this))
{
    // One column; rows carry no data, only index widgets. The view is the parent, so the model is
    // deleted with it.
    model_ = new QStandardItemModel(0, 1, &tableView_);
    tableView_.setModel(model_);
    tableView_.setFocusPolicy(Qt::NoFocus);
    tableView_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_.horizontalHeader()->setStretchLastSection(true);
    tableView_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView_.verticalHeader()->setMinimumSectionSize(1);
    tableView_.verticalHeader()->setDefaultSectionSize(penListRowHeight);
    tableView_.setMaximumWidth(penListWidth);
    // A selected row is filled with "#LNB_Bg2"; the cells draw no background of their own.
    QPalette palette = tableView_.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, named("#LNB_Bg2"));
    tableView_.setPalette(palette);
    // The connection is tied to context_, so it ends when this object's members are destroyed.
    QObject::connect(tableView_.selectionModel(), &QItemSelectionModel::selectionChanged, &context_,
                     [this] { tableViewSelectionDidChange(); });
}

QuickAccessPenTable::~QuickAccessPenTable()
{
    // Reset first, so the weak copies held by pending steps expire before any other member is
    // destroyed.
    alive_.reset();
}

void QuickAccessPenTable::nextTurn(std::function<void(QuickAccessPenTable&)> step)
{
    // The step holds only a weak pointer to alive_, not to this object.
    platform::postToMainWhileAlive(std::weak_ptr(alive_), std::move(step));
}

void QuickAccessPenTable::rebuildMyConnectedPenList()
{
    myConnectedPenList_.clear();
    // Only pens flagged connected are kept, in the order the registered list gives them; they are
    // moved out of the temporary list.
    for (store::MyPenListData& pen : store::getMyPenList(panel_.lastLoginAccount())) {
        if (pen.isConnected)
            myConnectedPenList_.push_back(std::move(pen));
    }
}

void QuickAccessPenTable::seperateMyConnctedPenData()
{
    platform::trace("QuickAccessSplitViewController seperateMyConnctedPenData");
    rebuildMyConnectedPenList();
    // The table itself is refreshed on a later turn, from the list just rebuilt.
    nextTurn([](QuickAccessPenTable& list) { list.reloadPenTable(); });
}

void QuickAccessPenTable::reloadPenTable()
{
    // The count follows the list: two connected pens show "2".
    panel_.outlets().penCountTextField->setText(QString::number(myConnectedPenList_.size()));
    layoutPenTable();
    const QModelIndexList selected = tableView_.selectionModel()->selectedRows();
    // The row number is kept, not the pen. If the list shrank below it, nothing is selected again;
    // if the pens reordered, the pen that now sits at that number is selected.
    const int row = selected.isEmpty() ? -1 : selected.front().row();
    reloadRows();
    if (row >= 0 && row < model_->rowCount())
        tableView_.selectionModel()->select(model_->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QuickAccessPenTable::layoutPenTable()
{
    // The top edge stays; the list grows downwards and scrolls beyond three rows.
    tableView_.setFixedHeight(penListHeight(myConnectedPenList_.size()));
}

void QuickAccessPenTable::reloadRows()
{
    // Surplus rows are removed; new rows get cells below.
    model_->setRowCount(static_cast<int>(myConnectedPenList_.size()));
    const QString charging = shell::localized("pen_battery_charging");
    for (int row = 0; row < model_->rowCount(); ++row) {
        const store::MyPenListData& pen = myConnectedPenList_[static_cast<std::size_t>(row)];
        // A fresh cell for each row on every reload; the view takes it over in setIndexWidget.
        auto* cell = new QuickAccessTableCellView;
        cell->setPenName(QString::fromStdString(pen.subName));
        const auto link = hub_.penForMacAddress(pen.mac);
        const auto battery =
            penListBatteryText(link && link->transport ? link->transport->penSetting() : std::nullopt,
                               charging.toStdString());
        // Without a pen setting from the hub, the battery text stays empty.
        if (battery)
            cell->setBatteryText(QString::fromStdString(*battery));
        else
            platform::trace("batteryLevel is nil... return");
        // With no chosen mac, no row is marked.
        cell->setMarked(!chosenMac_.empty() && pen.mac == chosenMac_);
        // The view deletes the row's earlier cell.
        tableView_.setIndexWidget(model_->index(row, 0), cell);
    }
}

QuickAccessTableCellView* QuickAccessPenTable::cellAt(int row) const
{
    // Null for a row out of range, or when the row has no cell of this type.
    if (row < 0 || row >= model_->rowCount())
        return nullptr;
    return qobject_cast<QuickAccessTableCellView*>(tableView_.indexWidget(model_->index(row, 0)));
}

void QuickAccessPenTable::applyMarks()
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (auto* cell = cellAt(row))
            cell->setMarked(myConnectedPenList_[static_cast<std::size_t>(row)].mac == chosenMac_);
    }
}

// Selects by mac. An unknown mac, or a row the model does not have yet because the reload is still
// pending, selects nothing.
void QuickAccessPenTable::selectPenRow(const std::string& mac)
{
    platform::trace("QuickAccessSplitViewController selectPenRow:", mac);
    const auto found = std::find_if(myConnectedPenList_.begin(), myConnectedPenList_.end(),
                                    [&](const store::MyPenListData& pen) { return pen.mac == mac; });
    if (found == myConnectedPenList_.end())
        return;
    const int row = static_cast<int>(found - myConnectedPenList_.begin());
    if (row >= model_->rowCount())
        return;
    platform::trace("selectPenRow: row", row);
    tableView_.selectionModel()->select(model_->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QuickAccessPenTable::tableViewSelectionRemover()
{
    platform::trace("tableViewSelectionRemover:", myConnectedPenList_.size(), "pens");
    // The chosen mac goes first, so later reloads mark no row.
    chosenMac_.clear();
    for (int row = 0; row < model_->rowCount(); ++row) {
        QuickAccessTableCellView* cell = cellAt(row);
        if (!cell) {
            platform::trace("tableViewSelectionRemover - allCell is nil");
            return;
        }
        cell->setMarked(false);
    }
    // This emits a selection change with no row, which handleSelection then ignores as -1.
    tableView_.clearSelection();
}

void QuickAccessPenTable::tableViewSelectionDidChange()
{
    const QModelIndexList selected = tableView_.selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.front().row();
    platform::trace("tableViewSelectionDidChange: row", row);
    // The row is taken now and used on a later turn, so handleSelection checks it against the list
    // again.
    nextTurn([row](QuickAccessPenTable& list) { list.handleSelection(row); });
}

void QuickAccessPenTable::handleSelection(int row)
{
    if (row < 0) {
        platform::trace("clicked row is -1 ~~~~");
        return;
    }
    // The list may have changed since the click.
    if (row >= static_cast<int>(myConnectedPenList_.size()))
        return;
    // The pens box gets its look and focus without a ClearMarks step, so the marks set below
    // survive.
    panel_.boxActions().setQuorvelClickUI();
    chosenMac_ = myConnectedPenList_[static_cast<std::size_t>(row)].mac;
    applyMarks();
    // Without a right-item host, the pen is marked but no pen info is installed.
    if (auto* host = shell::rightItemOf(panel_))
        installPenInfo(*host, chosenMac_);
    // The marks stay as the only sign of the chosen pen.
    tableView_.clearSelection();
}

} // namespace quorvel::views
