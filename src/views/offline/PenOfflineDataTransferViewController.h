#pragma once

#include "shell/window/Sheet.h"
#include "views/offline/OfflineTransferSession.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class Alerts;
class StoryboardFactory;
}

namespace quorvel::views {

class NoteCoverLoader;
class PenOfflineDataTransferTableCellView;

// What the stored-notes sheet works with; the network manager outlives every sheet.
struct PenOfflineDataTransferServices {
    std::shared_ptr<pen::ZorPenHelper> hub;
    QNetworkAccessManager* network = nullptr;
    // Where a failed save and a lost pen are told; none: they go unsaid.
    shell::Alerts* alerts = nullptr;
    // The notebook's title ("UNKNOWN" when unknown) and cover address ("" when none) of a note.
    std::function<std::string(const OfflineNoteKey& note)> noteTitle;
    std::function<std::string(const OfflineNoteKey& note)> noteThumbnail;
    // The name the signed-in account gave the pen ("" when none).
    std::function<std::string(const std::string& mac)> penName;
    OfflineChunkStore storeChunk;
};

// The program's: its pen hub, its alerts, the store's notebooks and pens, the store's stroke table;
// covers come through `network` (none without one).
PenOfflineDataTransferServices storeOfflineDataTransferServices(std::shared_ptr<pen::ZorPenHelper> hub,
                                                                QNetworkAccessManager* network, shell::Alerts& alerts);

// The sheet that moves the notes stored in a pen into the database ("penOfflineDataTransferVC"). It
// asks the pens of `connectedPenMacList` for their notes once it is shown over a window, lists them
// with cover, title and page count, and moves the ticked ones note by note; each is deleted from the
// pen once all of it is stored. It ends with Cancel, or with Stop from the sheet registry; a
// finished transfer leaves it open. Its decisions are OfflineTransferFlow's.
class PenOfflineDataTransferViewController final : public shell::Sheet, private OfflineTransferDisplay {
    Q_OBJECT
    // What its opener tells it through the view factory's widget, before it is shown.
    Q_PROPERTY(QString penMacAddress READ penMacAddressText WRITE setPenMacAddressText)
    Q_PROPERTY(QStringList connectedPenMacList READ connectedPenMacListText WRITE setConnectedPenMacListText)
public:
    PenOfflineDataTransferViewController(PenOfflineDataTransferServices services, QWidget* presenter);
    ~PenOfflineDataTransferViewController() override;

    // Before the sheet is shown.
    void setPenMacAddress(std::string mac);
    void setConnectedPenMacList(std::vector<std::string> macs);
    QString penMacAddressText() const;
    void setPenMacAddressText(const QString& mac) { setPenMacAddress(mac.toStdString()); }
    QStringList connectedPenMacListText() const;
    void setConnectedPenMacListText(const QStringList& macs);

    OfflineTransferSession& session() { return *session_; }
    const NoteCoverLoader* coverLoader() const { return covers_; }

    void selectAllOfflineDataButtonAction();
    void offlineDataTransferButtonAction();
    void cancelButtonAction();
    void reject() override;  // Esc and the window's close: Cancel

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showUpdate(const OfflineTransferUpdate& update) override;
    void reloadTable();
    PenOfflineDataTransferTableCellView* cellAt(int row) const;
    QString titleOf(const OfflineNoteKey& note);
    void retranslate();

    PenOfflineDataTransferServices services_;
    std::shared_ptr<OfflineTransferSession> session_;
    NoteCoverLoader* covers_ = nullptr;
    std::map<OfflineNoteKey, QString> titles_;
    bool started_ = false;

    QLabel* titleLabel_ = nullptr;
    QCheckBox* selectAllOfflineDataButton_ = nullptr;
    QTableWidget* tableView_ = nullptr;
    QPushButton* transferButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Lets the view factory make the sheet (without a parent: its presenter gives it a window).
void registerPenOfflineDataTransferMaker(shell::StoryboardFactory& views, PenOfflineDataTransferServices services);

} // namespace quorvel::views
