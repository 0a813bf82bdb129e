#pragma once

#include "recorder/sheet/ImportController.h"
#include "shell/window/Sheet.h"

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorvel::shell {
class StoryboardFactory;
}

namespace quorvel::recorder {

// The recording-device import sheet ("dataTransferVC"): window-modal over the device panel, it shows
// one import (the panel's ImportController) from the moment it is shown: its progress, Cancel until
// the import is complete, then the recording folder and Confirm. Cancel asks first, window-modal on
// the sheet. Spared by removeAllAttachedSheets(). It shows and forwards; the import decides.
class DataTransferDialog final : public shell::Sheet, public ImportView {
    Q_OBJECT
public:
    explicit DataTransferDialog(QWidget* presenter);
    ~DataTransferDialog() override;  // the import no longer shows here

    // The import this sheet shows, before it is shown; it outlives the sheet or tells it when it goes.
    void showImport(ImportController& import);
    // The shown import's state; Made without one.
    ImportSheetFlow::State state() const;

    void reject() override;  // Esc and the window's close: cancel until complete, then confirm

    // ImportView
    void showProgress(int percent, const std::string& text) override;
    void showTransferCount(const std::string& text) override;
    void showStatus(const std::string& key) override;
    void showCompleteView(const QString& folder) override;
    void showWarnings(const ImportWarnings& warnings) override;
    void setConfirmEnabled(bool enabled) override;
    void importEnded(shell::SheetResponse response) override;
    void importGone() override;

signals:
    // Once, when the import ends: OK after Confirm or an empty device, Cancel otherwise.
    void transferEnded(quorvel::shell::SheetResponse response);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void cancelTransfer();
    void confirmTransfer();

    ImportController* import_ = nullptr;
    std::string statusKey_;
    ImportWarnings warnings_;

    QWidget* dataTransferBox_ = nullptr;
    QWidget* completeBox_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* percentageLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* completeTitleLabel_ = nullptr;
    QLabel* saveLocationTitleLabel_ = nullptr;
    QLabel* saveLocationLabel_ = nullptr;
    QLabel* warningLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

// The import sheet over `presenter`'s window showing `import`, not shown yet.
DataTransferDialog* makeDataTransferVC(QWidget* presenter, ImportController& import);

// Lets the view factory make "dataTransferVC" (without a parent: the presenter gives it its window).
void registerDataTransferMaker(shell::StoryboardFactory& views);

} // namespace quorvel::recorder
