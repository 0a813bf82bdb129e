/*
 * Drives the stored-notes sheet over an OfflineTransferSession, acting as the session's display.
 * User actions go to the session. The session answers with OfflineTransferUpdate values in
 * showUpdate, which rebuilds or refreshes the table from the flow's rows and shows alerts. A cover
 * loader, present only with a network manager, fetches notebook images and hands each one to the
 * row showing that note. The session is started once, on the first show over a window, and is
 * ended on cancel, when the sheet ends, and in the destructor.
 */
#include "views/offline/PenOfflineDataTransferViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/RegisteredPens.h"
#include "views/offline/NoteCoverLoader.h"
#include "views/offline/OfflineChunkStore.h"
#include "views/PanelLooks.h"
#include "views/offline/PenOfflineDataTransferTableCellView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvel::views {

using platform::trace;
using shell::localized;

// Fills the services from the store's functions. The lambdas capture nothing, so every lookup goes
// to the store at the time of the call.
PenOfflineDataTransferServices storeOfflineDataTransferServices(std::shared_ptr<pen::ZorPenHelper> hub,
                                                                QNetworkAccessManager* network, shell::Alerts& alerts)
{
    PenOfflineDataTransferServices services;
    services.hub = std::move(hub);
    services.network = network;
    services.alerts = &alerts;
    services.noteTitle = [](const OfflineNoteKey& note) {
        return store::getNoteTitle(note.section, note.owner, note.note);
    };
    services.noteThumbnail = [](const OfflineNoteKey& note) {
        return store::getNoteThumbnail(note.section, note.owner, note.note);
    };
    services.penName = [](const std::string& mac) {
        // The account is looked up on each call: the last logged-in account, or the guest account.
        return store::getPenSubName(mac, store::lastLoginAccountOrGuest());
    };
    services.storeChunk = storeOfflineChunk;
    return services;
}

PenOfflineDataTransferViewController::PenOfflineDataTransferViewController(PenOfflineDataTransferServices services,
                                                                           QWidget* presenter)
    : Sheet(presenter, QString::fromUtf8(shell::storyboard::penOfflineDataTransferVC.data(),
                                         qsizetype(shell::storyboard::penOfflineDataTransferVC.size())))
    , services_(std::move(services))
{
    // Passing this as the display makes every update from the session arrive in showUpdate.
    session_ = OfflineTransferSession::create(services_.hub, services_.storeChunk, *this);
    // Without a network manager covers_ stays null, and every row keeps its placeholder cover.
    if (services_.network)
        covers_ = new NoteCoverLoader(*services_.network,
                                      [this](const OfflineNoteKey& note, const QImage& cover) {
                                          // Only the row still showing that note takes it.
                                          for (int row = 0; row < tableView_->rowCount(); ++row)
                                              if (auto* cell = cellAt(row); cell && cell->note() == note)
                                                  cell->showCover(cover);
                                      },
                                      this);

    // The program's sheet frame: its title, no message line.
    const SheetLayout frame = makeSheetLayout(*this, 12);
    // The frame's title label is kept so retranslate can set its text.
    titleLabel_ = frame.title;
    frame.message->hide();
    selectAllOfflineDataButton_ = new QCheckBox(this);
    selectAllOfflineDataButton_->setObjectName(QStringLiteral("selectAllOfflineDataButton"));
    // clicked fires only on the user's clicks, not on the setChecked calls in reloadTable.
    connect(selectAllOfflineDataButton_, &QCheckBox::clicked, this,
            &PenOfflineDataTransferViewController::selectAllOfflineDataButtonAction);

    // The table has a single column; its header shows the pen's name.
    tableView_ = new QTableWidget(0, 1, this);
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableView_->verticalHeader()->hide();
    // The default row height equals the cell's fixed height, so each cell fits its row.
    tableView_->verticalHeader()->setDefaultSectionSize(PenOfflineDataTransferTableCellView::kRowHeight);
    // Rows cannot be selected; a row is acted on only through its tick box.
    tableView_->setSelectionMode(QAbstractItemView::NoSelection);
    tableView_->setFocusPolicy(Qt::NoFocus);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    transferButton_ = new shell::BlueButton(QString(), this);
    transferButton_->setObjectName(QStringLiteral("offlineDataTransferButton"));
    // As the default button, transfer is what Enter presses; cancel is kept from taking that role.
    transferButton_->setDefault(true);
    connect(transferButton_, &QPushButton::clicked, this,
            &PenOfflineDataTransferViewController::offlineDataTransferButtonAction);
    cancelButton_ = new shell::WhiteButton(QString(), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &PenOfflineDataTransferViewController::cancelButtonAction);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAllOfflineDataButton_);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(transferButton_);
    frame.column->addWidget(tableView_, 1);
    frame.column->addLayout(buttons);
    setMinimumSize(460, 420);

    // However the sheet ends, nothing more of the pen's data is kept.
    connect(this, &Sheet::ended, this, [this] { session_->end(); });
    // The texts and header are set first; reloadTable then builds the rows from whatever the flow
    // holds so far.
    retranslate();
    reloadTable();
}

PenOfflineDataTransferViewController::~PenOfflineDataTransferViewController()
{
    // The session is ended here as well, because the hub's closures it installed can outlive this
    // sheet.
    session_->end();
}

void PenOfflineDataTransferViewController::setPenMacAddress(std::string mac)
{
    session_->setPenMacAddress(std::move(mac));
    // The table header shows the pen's name, which depends on the MAC address.
    retranslate();
}

void PenOfflineDataTransferViewController::setConnectedPenMacList(std::vector<std::string> macs)
{
    session_->setConnectedPenMacList(std::move(macs));
}

QString PenOfflineDataTransferViewController::penMacAddressText() const
{
    return QString::fromStdString(session_->flow().penMacAddress());
}

QStringList PenOfflineDataTransferViewController::connectedPenMacListText() const
{
    QStringList macs;
    for (const std::string& mac : session_->flow().connectedPenMacList())
        macs.append(QString::fromStdString(mac));
    return macs;
}

void PenOfflineDataTransferViewController::setConnectedPenMacListText(const QStringList& macs)
{
    std::vector<std::string> list;
    for (const QString& mac : macs)
        list.push_back(mac.toStdString());
    setConnectedPenMacList(std::move(list));
}

void PenOfflineDataTransferViewController::showEvent(QShowEvent* event)
{
    Sheet::showEvent(event);
    // std::exchange returns the old flag, so only the first show goes on; later shows return here
    // and the pens are asked only once.
    if (std::exchange(started_, true))
        return;
    // A sheet with no parent is not over a window, so the session is not started and no pen is
    // asked.
    if (!parentWidget()) {
        trace("penOfflineDataTransferVC is not a sheet of a window: no pen is asked");
        return;
    }
    session_->start();
}

void PenOfflineDataTransferViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Sheet::changeEvent(event);
}

void PenOfflineDataTransferViewController::retranslate()
{
    titleLabel_->setText(localized("OfflineData_title"));
    selectAllOfflineDataButton_->setText(localized("OfflineData_selectAll"));
    transferButton_->setText(localized("OfflineData_transfer"));
    cancelButton_->setText(localized("Dialog_Cancel"));
    const std::string& mac = session_->flow().penMacAddress();
    // The pen's name is asked for only when there is a lookup and a MAC address. An empty name
    // falls back to the MAC's display text, so with no name given the header shows the formatted
    // address.
    std::string name = services_.penName && !mac.empty() ? services_.penName(mac) : std::string();
    if (name.empty())
        name = shell::macDisplayText(mac);
    tableView_->setHorizontalHeaderLabels({QString::fromStdString(name)});
    // Each cell rebuilds its own page-count and state texts.
    for (int row = 0; row < tableView_->rowCount(); ++row)
        if (auto* cell = cellAt(row))
            cell->retranslate();
}

void PenOfflineDataTransferViewController::selectAllOfflineDataButtonAction()
{
    // When clicked fires, the box has already toggled, so isChecked is the new choice.
    session_->setMoveAll(selectAllOfflineDataButton_->isChecked());
}

void PenOfflineDataTransferViewController::offlineDataTransferButtonAction()
{
    session_->transfer();
}

void PenOfflineDataTransferViewController::cancelButtonAction()
{
    // The session is ended before the sheet closes, so nothing more the pen sends is kept.
    session_->end();
    endSheet(shell::SheetResponse::Cancel);
}

void PenOfflineDataTransferViewController::reject()
{
    // Esc and closing the window take the same path as the Cancel button.
    cancelButtonAction();
}

void PenOfflineDataTransferViewController::showUpdate(const OfflineTransferUpdate& update)
{
    // A change in the rows goes through the full reload. A progress-only update names just a row
    // index, so the percent is read back from the flow for that one cell.
    if (update.rows) {
        reloadTable();
    } else if (update.progressRow) {
        if (auto* cell = cellAt(static_cast<int>(*update.progressRow)))
            cell->showProgress(session_->flow().rows().at(*update.progressRow).percent);
    }
    shell::Alerts* const alerts = services_.alerts;
    // With no alerts service, a failed save is not reported.
    if (update.saveFailed && alerts)
        alerts->showAlert(localized("OfflineData_saveFailed"));
    if (update.penLost) {
        // The sheet ends with Stop before the lost-pen alert is shown.
        endSheet(shell::SheetResponse::Stop);
        if (alerts)
            alerts->showAlert(localized("OfflineData_penLost"));
    }
}

PenOfflineDataTransferTableCellView* PenOfflineDataTransferViewController::cellAt(int row) const
{
    // qobject_cast returns null when the row has no cell widget or a widget of another type, so
    // callers check the result.
    return qobject_cast<PenOfflineDataTransferTableCellView*>(tableView_->cellWidget(row, 0));
}

QString PenOfflineDataTransferViewController::titleOf(const OfflineNoteKey& note)
{
    // Titles are cached per note for the life of the sheet, so the store is asked once per note.
    // Without a title lookup the text is "UNKNOWN".
    auto found = titles_.find(note);
    if (found == titles_.end())
        found = titles_.emplace(note, QString::fromStdString(services_.noteTitle ? services_.noteTitle(note) : "UNKNOWN"))
                    .first;
    return found->second;
}

void PenOfflineDataTransferViewController::reloadTable()
{
    const std::vector<OfflineNoteRow> rows = session_->flow().rows();
    // The cell widgets are rebuilt only when the count or order of note keys changes. For example,
    // the same three notes with new states only refresh their cells, which keeps their covers and
    // tick connections.
    bool sameNotes = tableView_->rowCount() == static_cast<int>(rows.size());
    for (int row = 0; sameNotes && row < tableView_->rowCount(); ++row)
        sameNotes = cellAt(row) && cellAt(row)->note() == rows[static_cast<std::size_t>(row)].key;
    if (!sameNotes) {
        // Clearing to zero rows first discards every old cell widget before the new rows are
        // added.
        tableView_->setRowCount(0);
        tableView_->setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < tableView_->rowCount(); ++row) {
            auto* cell = new PenOfflineDataTransferTableCellView;
            // The row index is captured by value; it stays correct because the cells are rebuilt
            // whenever the notes' order changes.
            connect(cell, &PenOfflineDataTransferTableCellView::ticked, this,
                    [this, row](bool on) { session_->setTicked(static_cast<std::size_t>(row), on); });
            tableView_->setCellWidget(row, 0, cell);
            const OfflineNoteKey& note = rows[static_cast<std::size_t>(row)].key;
            if (covers_) {
                // A cover the loader already holds is shown at once, and a null one leaves the
                // placeholder. The fetch then gets the note's thumbnail address, or an empty
                // string when there is no lookup.
                cell->showCover(covers_->cover(note));
                covers_->fetch(note, QString::fromStdString(services_.noteThumbnail ? services_.noteThumbnail(note)
                                                                                    : std::string()));
            }
        }
    }
    // Every row has a cell here, either unchanged after the check above or just rebuilt.
    for (std::size_t row = 0; row < rows.size(); ++row)
        cellAt(static_cast<int>(row))->showRow(rows[row], titleOf(rows[row].key));
    // The select-all box follows the flow's state without reporting the change as a click.
    const QSignalBlocker quiet(selectAllOfflineDataButton_);
    selectAllOfflineDataButton_->setChecked(session_->flow().isMoveAllOfflineData());
    // The flow alone decides whether a transfer can start.
    transferButton_->setEnabled(session_->flow().canTransfer());
}

void registerPenOfflineDataTransferMaker(shell::StoryboardFactory& views, PenOfflineDataTransferServices services)
{
    // The services are copied into the maker, so each sheet gets its own copy; the sheet is made
    // without a parent and its presenter gives it a window.
    views.registerMaker(shell::storyboard::penOfflineDataTransferVC, [services] {
        return new PenOfflineDataTransferViewController(services, nullptr);
    });
}

} // namespace quorvel::views
