/*
 * Builds one row widget of the stored-notes table and keeps a copy of the flow's row it shows. The
 * tick box, cover label, title, page count, progress bar and state label are made once here.
 * showRow copies the row and refreshes every part from it. showProgress changes only the bar.
 * showCover swaps the placeholder for a real image, and retranslate rebuilds the texts from the
 * stored row. Only the user's own clicks on the tick leave the widget, as the ticked signal.
 */
#include "views/offline/PenOfflineDataTransferTableCellView.h"

#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

// A plain page with a spine while the cover is missing or still on its way.
QPixmap placeholderCover()
{
    // The placeholder has the same fixed size as the cover label, with transparent corners outside
    // the rounded page.
    QPixmap cover(PenOfflineDataTransferTableCellView::kCoverSize);
    cover.fill(Qt::transparent);
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(shell::Theme::color("#L2").value_or(Qt::lightGray), 1));
    painter.setBrush(shell::Theme::color("#Bg1").value_or(Qt::white));
    // Pulling the rectangle in by half a pixel keeps the 1-pixel border inside the pixmap, so no
    // edge is clipped.
    painter.drawRoundedRect(QRectF(cover.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The spine is a strip 4 pixels wide at x = 6. For the 86-pixel-high cover it runs from y = 1
    // over 84 rows, so it stops short of the top and bottom border lines.
    painter.fillRect(QRect(6, 1, 4, cover.height() - 2), shell::Theme::color("#L2").value_or(Qt::lightGray));
    return cover;
}

} // namespace

PenOfflineDataTransferTableCellView::PenOfflineDataTransferTableCellView(QWidget* parent) : QWidget(parent)
{
    addDownloadListCheckBox_ = new QCheckBox(this);
    addDownloadListCheckBox_->setObjectName(QStringLiteral("addDownloadListCheckBox"));
    // The toggle is passed on as ticked and not applied here; the controller turns it into a
    // setTicked call for this row's index.
    connect(addDownloadListCheckBox_, &QCheckBox::toggled, this, &PenOfflineDataTransferTableCellView::ticked);
    noteCoverImageView_ = new QLabel(this);
    noteCoverImageView_->setObjectName(QStringLiteral("noteCoverImageView"));
    noteCoverImageView_->setFixedSize(kCoverSize);
    noteCoverImageView_->setAlignment(Qt::AlignCenter);
    // The placeholder stays until showCover gets an image that is not null.
    noteCoverImageView_->setPixmap(placeholderCover());
    noteNameTextField_ = new QLabel(this);
    noteNameTextField_->setObjectName(QStringLiteral("noteNameTextField"));
    // Plain text also means any markup in a title is shown as written instead of being rendered.
    noteNameTextField_->setTextFormat(Qt::PlainText);  // titles come from the note server
    QFont bold = noteNameTextField_->font();
    bold.setBold(true);
    noteNameTextField_->setFont(bold);
    numberOfPageTextField_ = new QLabel(this);
    numberOfPageTextField_->setObjectName(QStringLiteral("numberOfPageTextField"));
    QPalette secondary = numberOfPageTextField_->palette();
    secondary.setColor(QPalette::WindowText, shell::Theme::color("#F3").value_or(Qt::darkGray));
    // The same secondary palette is reused for the state label below.
    numberOfPageTextField_->setPalette(secondary);
    downloadProgressIndicator_ = new QProgressBar(this);
    downloadProgressIndicator_->setObjectName(QStringLiteral("downloadProgressIndicator"));
    // The range matches the 0 to 100 percent that showProgress receives.
    downloadProgressIndicator_->setRange(0, 100);
    downloadProgressIndicator_->setTextVisible(false);
    downloadProgressIndicator_->setFixedHeight(6);
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setPalette(secondary);

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(noteNameTextField_);
    texts->addWidget(numberOfPageTextField_);
    texts->addSpacing(6);
    texts->addWidget(downloadProgressIndicator_);
    texts->addWidget(stateLabel_);
    texts->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 16, 0);
    layout->setSpacing(14);
    layout->addWidget(addDownloadListCheckBox_);
    layout->addWidget(noteCoverImageView_);
    layout->addLayout(texts, 1);
    // The fixed height equals the table's default row height set by the controller, so the widget
    // fills its row exactly.
    setFixedHeight(kRowHeight);
}

void PenOfflineDataTransferTableCellView::showRow(const OfflineNoteRow& row, const QString& title)
{
    row_ = row;
    {
        // The blocker stops setChecked from emitting ticked, so showing a row never loops back
        // into the flow as a user action.
        const QSignalBlocker quiet(addDownloadListCheckBox_);
        // A moved row shows as ticked even when its own tick is off.
        addDownloadListCheckBox_->setChecked(row.ticked || row.state == OfflineNoteRow::State::moved);
    }
    // Only a waiting row can be ticked or unticked; moving and moved rows are locked.
    addDownloadListCheckBox_->setEnabled(row.state == OfflineNoteRow::State::waiting);
    noteNameTextField_->setText(title);
    showProgress(row.percent);
    // This runs after row_ is replaced, because retranslate reads the page count and state from
    // row_.
    retranslate();
}

void PenOfflineDataTransferTableCellView::showProgress(float percent)
{
    // The percent is stored in row_ too, so the copy stays in step with what the bar shows.
    row_.percent = percent;
    // The cast truncates, so 99.9 percent shows as 99.
    downloadProgressIndicator_->setValue(static_cast<int>(percent));
}

void PenOfflineDataTransferTableCellView::showCover(const QImage& cover)
{
    // A null image, such as a cover not loaded yet, leaves the current picture in place.
    if (cover.isNull())
        return;
    // The image is scaled to fit inside 64 by 86 while keeping its shape. For example, a 128 by
    // 128 cover becomes 64 by 64 and is centred by the label's alignment.
    noteCoverImageView_->setPixmap(QPixmap::fromImage(
        cover.scaled(kCoverSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PenOfflineDataTransferTableCellView::retranslate()
{
    // The page count fills the localized format's placeholder.
    numberOfPageTextField_->setText(shell::localized("OfflineData_pageCount").arg(row_.pageCount));
    switch (row_.state) {
    case OfflineNoteRow::State::waiting:
        // A waiting row shows no state text.
        stateLabel_->clear();
        break;
    case OfflineNoteRow::State::moving:
        stateLabel_->setText(shell::localized("OfflineData_moving"));
        break;
    case OfflineNoteRow::State::moved:
        stateLabel_->setText(shell::localized("OfflineData_moved"));
        break;
    }
}

} // namespace quorvel::views
