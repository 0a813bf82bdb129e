#pragma once

#include "store/records/MyPenListData.h"
#include "views/quickaccess/QuickAccessPorts.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace quorvel::pen {
class ZorPenHelper;
}

namespace quorvel::views {

class QuickAccessSplitViewController;

// One row of the connected-pen list: the mark, the pen's name and its battery text. A hand cursor
// over it; a chosen row is marked "ic-connect" in "#LNB_F3", every other "ic-disconnect" in "#LNB_F2".
class QuickAccessTableCellView final : public QWidget {
    Q_OBJECT
public:
    explicit QuickAccessTableCellView(QWidget* parent = nullptr);

    void setPenName(const QString& name);
    void setBatteryText(const QString& text);
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    QString batteryText() const;

    QLabel* isConnectedImageView = nullptr;
    QLabel* penNameTextFiled = nullptr;
    QLabel* batteryLevelTextField = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elidePenName();

    QString penName_;
    bool marked_ = false;
};

// The pens box's list of the account's connected pens (their records' connected flag), with their
// count and battery, up to three rows high. Choosing a row gives the pens box its look, marks the row
// and puts that pen's information panel in the main view's right item. The list remembers the chosen
// pen, so every build marks and fills each row from that row's own pen. GUI thread.
class QuickAccessPenTable final : public QuickAccessPenList {
public:
    QuickAccessPenTable(QuickAccessSplitViewController& panel, pen::ZorPenHelper& hub);
    ~QuickAccessPenTable() override;

    void seperateMyConnctedPenData() override;
    void layoutPenTable() override;
    void rebuildMyConnectedPenList() override;
    void reloadRows() override;
    void selectPenRow(const std::string& mac) override;
    void tableViewSelectionRemover() override;

    const std::vector<store::MyPenListData>& myConnectedPenList() const { return myConnectedPenList_; }
    // The row's cell; null outside the list.
    QuickAccessTableCellView* cellAt(int row) const;
    const std::string& chosenMac() const { return chosenMac_; }

private:
    void reloadPenTable();
    void tableViewSelectionDidChange();
    void handleSelection(int row);
    void applyMarks();
    // Runs `step` on the next turn of the GUI thread, while the list exists.
    void nextTurn(std::function<void(QuickAccessPenTable&)> step);

    QuickAccessSplitViewController& panel_;
    pen::ZorPenHelper& hub_;
    QTableView& tableView_;
    QStandardItemModel* model_ = nullptr;
    std::vector<store::MyPenListData> myConnectedPenList_;
    std::string chosenMac_;
    std::shared_ptr<QuickAccessPenTable*> alive_;
    // Connections to the table end with the list.
    QObject context_;
};

} // namespace quorvel::views
