#pragma once

#include "views/offline/OfflineTransferFlow.h"

#include <QWidget>

class QCheckBox;
class QImage;
class QLabel;
class QProgressBar;

namespace quorvel::views {

// One row of the stored-notes table: the tick, the notebook's cover, its title, the page count and
// the progress of the note's move. Shows a row of the flow; the tick is reported, not applied.
class PenOfflineDataTransferTableCellView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 110;
    static constexpr QSize kCoverSize{64, 86};

    explicit PenOfflineDataTransferTableCellView(QWidget* parent = nullptr);

    const OfflineNoteKey& note() const { return row_.key; }
    void showRow(const OfflineNoteRow& row, const QString& title);
    void showProgress(float percent);
    void showCover(const QImage& cover);
    void retranslate();

signals:
    void ticked(bool on);

private:
    OfflineNoteRow row_;
    QCheckBox* addDownloadListCheckBox_ = nullptr;
    QLabel* noteCoverImageView_ = nullptr;
    QLabel* noteNameTextField_ = nullptr;
    QLabel* numberOfPageTextField_ = nullptr;
    QProgressBar* downloadProgressIndicator_ = nullptr;
    QLabel* stateLabel_ = nullptr;
};

} // namespace quorvel::views
