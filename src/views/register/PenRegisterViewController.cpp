#include "views/register/PenRegisterViewController.h"

#include "pen/ble/CentralHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/controls/ColorButtons.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "views/register/PenRegisterCentralDelegate.h"
#include "views/register/PenRegisterRows.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QShowEvent>

namespace quorvel::views {

PenRegisterViewController::PenRegisterViewController(PenRegisterServices services, QWidget* presenter)
    : shell::Sheet(presenter, QString::fromLatin1(identifier))
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<PenRegisterViewController*>(this))
{
    buildViews();
    connect(this, &shell::Sheet::ended, this, &PenRegisterViewController::sheetEnded);
    // While open, the sheet is the only receiver of the central's reports.
    centralDelegate_ = std::make_shared<PenRegisterCentralDelegate>(alive_);
    replacedDelegate_ = services_.central.delegate();
    services_.central.setDelegate(centralDelegate_);
    startScan();
}

PenRegisterViewController::~PenRegisterViewController()
{
    alive_.reset();
    // Deleted without having ended (its presenter went first): the central is handed back all the same.
    if (centralDelegate_)
        sheetEnded();
}

void PenRegisterViewController::startScan()
{
    // Nothing could be found: the sheet says why, and its state report starts the search later.
    if (pen::ble::isBluetoothUnavailable(services_.central.state())) {
        setBluetoothUnavailable(true);
        return;
    }
    setBluetoothUnavailable(false);
    services_.central.startScan(scanSeconds);
    setScanning(true);
}

void PenRegisterViewController::showEvent(QShowEvent* event)
{
    shell::Sheet::showEvent(event);
    if (event->spontaneous())
        return;
    list_.clear();
    clickedRow_.reset();
    reloadRows();
}

void PenRegisterViewController::sheetEnded()
{
    // The last 15-second timer would otherwise stop the scan the main window runs next.
    services_.central.cancelScanTimer();
    if (!centralDelegate_)
        return;
    // The one it replaced gets the central back, unless another took the role since.
    if (services_.central.delegate() == centralDelegate_)
        services_.central.setDelegate(std::move(replacedDelegate_));
    replacedDelegate_.reset();
    centralDelegate_.reset();
}

void PenRegisterViewController::discoveredPen(const pen::ble::PeripheralInfo& peripheral,
                                              const pen::ble::PenAdvertisementStruct& advertisement)
{
    const auto isPenExist = [this](std::string_view mac) { return services_.isPenExist(mac, lastLoginAccount_); };
    switch (list_.discoveredPen(peripheral, advertisement, isPenExist)) {
    case FoundPenStep::ignored:
        return;
    case FoundPenStep::registered:
        reloadRows();
        return;
    case FoundPenStep::listed:
        setScanning(false);
        penNotFoundTextField_->hide();
        tableView_->show();
        reloadRows();
        return;
    }
}

void PenRegisterViewController::scanStop()
{
    platform::trace("PenRegisterViewController scanStop");
    setScanning(false);
    if (list_.penList().empty()) {
        tableView_->hide();
        penNotFoundTextField_->show();
    }
}

void PenRegisterViewController::didDisconnect()
{
    services_.central.stopScan();
}

void PenRegisterViewController::bluetoothStateChanged(pen::ble::CentralState state)
{
    // A report queued before the sheet ended must not start a timed scan that would stop the main view's.
    if (!centralDelegate_)
        return;
    if (pen::ble::isBluetoothUnavailable(state)) {
        // Drops the stop timer, which would otherwise cut short the search that follows.
        services_.central.stopScan();
        list_.clear();
        clickedRow_.reset();
        reloadRows();
        connectButton_->setEnabled(false);
        setBluetoothUnavailable(true);
        return;
    }
    if (state == pen::ble::CentralState::poweredOn && bluetoothUnavailable_)
        startScan();
}

void PenRegisterViewController::closeButtonAction()
{
    services_.central.stopScan();
    endSheet(shell::SheetResponse::Cancel);
}

void PenRegisterViewController::reject()
{
    // Escape and the window's close button close the sheet as its own button does.
    closeButtonAction();
}

void PenRegisterViewController::reScanButtonAction()
{
    services_.central.stopScan();
    list_.clear();
    reloadRows();
    clickedRow_.reset();
    // After the scan-stop report that stopScan() just queued.
    platform::postToMain([alive = std::weak_ptr(alive_)] {
        const auto sheet = alive.lock();
        if (!sheet)
            return;
        (*sheet)->tableView_->hide();
        (*sheet)->connectButton_->setEnabled(false);
        (*sheet)->penNotFoundTextField_->hide();
        (*sheet)->setScanning(!(*sheet)->bluetoothUnavailable_);
    });
    startScan();
}

void PenRegisterViewController::connectButtonAction()
{
    const auto mac = clickedRow_ ? list_.plainMacAt(*clickedRow_) : std::nullopt;
    if (!mac) {
        platform::trace("clickedRow is nil... return");
        return;
    }
    endSheet(shell::SheetResponse::OK);
    services_.notifications.post(shell::notification::penRegisterVCRegistNewPen,
                                 {{std::string(shell::userInfoKey::selectedMac), *mac}});
}

void PenRegisterViewController::tableViewCellClickAction(int row)
{
    if (row < 0) {
        connectButton_->setEnabled(false);
        return;
    }
    connectButton_->setEnabled(true);
    clickedRow_ = row;
    reloadRows();
}

void PenRegisterViewController::tableRowDoubleAction(int row)
{
    tableViewCellClickAction(row);
    if (row >= 0)
        connectButtonAction();
}

void PenRegisterViewController::reloadRows()
{
    const auto& pens = list_.penList();
    while (tableView_->count() > static_cast<int>(pens.size()))
        delete tableView_->takeItem(tableView_->count() - 1);
    while (tableView_->count() < static_cast<int>(pens.size())) {
        auto* item = new QListWidgetItem(tableView_);
        item->setSizeHint(QSize(0, 44));
        tableView_->setItemWidget(item, new PenRegisterTableCellView);
    }
    for (int row = 0; row < tableView_->count(); ++row) {
        auto* cell = static_cast<PenRegisterTableCellView*>(tableView_->itemWidget(tableView_->item(row)));
        cell->penNameTextField()->setText(QString::fromStdString(list_.penNameAt(row)));
        cell->macAddressTextField()->setText(QString::fromStdString(pens[static_cast<std::size_t>(row)].displayMac));
        // The chosen row stays chosen while the list grows.
        cell->setSelected(clickedRow_ == row);
    }
}

bool PenRegisterViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tableView_->viewport())
        return shell::Sheet::eventFilter(watched, event);
    const bool click = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((click || doubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QModelIndex index = tableView_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const int row = index.isValid() ? index.row() : -1;
        if (doubleClick)
            tableRowDoubleAction(row);
        else
            tableViewCellClickAction(row);
    }
    return shell::Sheet::eventFilter(watched, event);
}

} // namespace quorvel::views
