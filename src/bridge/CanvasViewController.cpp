/*
 * A notebook page view: a scroll area holding a drawing view with either the PDF plugin's page
 * view or a centred notice when there is none. Loading a note finds its package folder under the
 * notebook folder; a missing folder starts one download, and a successful download loads the note
 * again. The child views are sized to the scroll view on show and on resize, and the texts are set
 * again on a language change.
 */
#include "bridge/CanvasViewController.h"

#include "bridge/PdfPlugin.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/notebooks/NoteDataTaskHelper.h"
#include "store/notebooks/NotePackage.h"
#include "store/notebooks/PgdefReader.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::bridge {

CanvasViewController::CanvasViewController(CanvasServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("canvasVC"));
    // Falls back to the store's own lookup when none is given.
    if (!services_.noteZipFileURL)
        services_.noteZipFileURL = store::getNoteZipFileURL;
    // The account is read once, when the controller is built.
    lastLoginAccount_ = shell::lastLoginAccountOrGuest(services_.defaults);

    scrollView_ = new QScrollArea(this);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView_);

    // The size at construction may not be final; showEvent and resizeEvent size the views again.
    const QSize size = scrollView_->size();
    // On the scroll view itself, not in its scrolled content.
    drawingView_ = new QWidget(scrollView_);
    drawingView_->setObjectName(QStringLiteral("drawingView"));
    drawingView_->setGeometry(QRect(QPoint(0, 0), size));
    // Without the plugin, or when it makes no page view, the notice label is shown.
    if (services_.pdf)
        pageView_ = services_.pdf->makePageView(drawingView_);
    if (pageView_) {
        pageView_->setObjectName(QStringLiteral("pageView"));
        pageView_->setGeometry(QRect(QPoint(0, 0), size));
    } else {
        unavailableLabel_ = new QLabel(drawingView_);
        unavailableLabel_->setObjectName(QStringLiteral("unavailableLabel"));
        unavailableLabel_->setAlignment(Qt::AlignCenter);
        unavailableLabel_->setWordWrap(true);
        unavailableLabel_->setMargin(24);
    }
    // Held by the controller, not by a Qt parent, so it is not among this widget's children.
    backgroundImageView_ = std::make_unique<QLabel>();
    backgroundImageView_->setGeometry(QRect(QPoint(0, 0), size));
    // Runs after the label exists, so its text is set.
    retranslate();

    // The constructor loads one fixed note at once.
    loadNote(3, 27, 570);
}

CanvasViewController::~CanvasViewController() = default;

void CanvasViewController::loadNote(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    // No notebook record for the three ids: nothing is loaded.
    const auto packageAddress = services_.noteZipFileURL(section, owner, note);
    if (!packageAddress) {
        trace("loadNote: no notebook record for", section, owner, note);
        return;
    }
    const auto base = shell::storedFolder(services_.defaults, shell::defaultsKey::noteDataDestination);
    if (!base) {
        trace("loadNote: no notebook folder");
        return;
    }
    const fs::path folder = *base / store::notePackageFolderName(section, owner, note);
    std::error_code error;
    // A folder whose existence cannot be checked counts as missing and starts a download too.
    if (!fs::exists(folder, error)) {
        startDownload(*packageAddress, folder, section, owner, note);
        return;
    }
    // The definition is only read and traced; the page shown comes from the PDF entry.
    const auto definition = store::readPgdefFile(folder / store::kPgdefEntryName);
    if (!definition) {
        trace("loadNote: no readable notebook definition in", folder.string());
        return;
    }
    trace("loadNote: book", definition->book);

    const QString pdf = QString::fromStdString((folder / store::kPdfEntryName).string());
    // Without a page view, or when the document does not open, only a trace is left.
    if (!pageView_ || !pageView_->showDocument(pdf))
        trace("loadNote: no page shown from", pdf.toStdString());
}

void CanvasViewController::startDownload(const std::string& packageAddress, const fs::path& folder,
                                         std::int64_t section, std::int64_t owner, std::int64_t note)
{
    // One download at a time: a second one of the same package would only race the first.
    if (downloading_)
        return;
    // Strict parsing; an empty or invalid address starts nothing and leaves downloading_ false, so
    // a later call can try again.
    const QUrl url(QString::fromStdString(packageAddress), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) {
        trace("loadNote: the package address is not a URL");
        return;
    }
    downloading_ = true;
    services_.downloader.downloadNoteZipFile(
        url, folder, [canvas = QPointer<CanvasViewController>(this), section, owner, note](bool succeeded) {
            if (!canvas)
                return;
            // Cleared before the reload, so a reload that finds the folder still missing can start
            // another download.
            canvas->downloading_ = false;
            // The page shows as soon as its package is in place; a failed download leaves the view as it was.
            if (succeeded)
                canvas->loadNote(section, owner, note);
        });
}

void CanvasViewController::setZoomFactor(double factor)
{
    // Values outside the range are clamped to the nearest limit; without a page view the call is
    // ignored.
    if (pageView_)
        pageView_->setZoomFactor(std::clamp(factor, kMinimumZoom, kMaximumZoom));
}

void CanvasViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The views follow the scroll view's size each time the widget is shown.
    fitToScrollView();
}

void CanvasViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToScrollView();
}

void CanvasViewController::changeEvent(QEvent* event)
{
    // The texts are set again before the base class sees the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CanvasViewController::retranslate()
{
    setWindowTitle(shell::localized("NotebookPages_title"));
    if (unavailableLabel_)
        unavailableLabel_->setText(shell::localized("NotebookPages_pdfUnavailable"));
}

void CanvasViewController::fitToScrollView()
{
    const QSize size = scrollView_->size();
    // The drawing view is a direct child of the scroll area, not of its scrolled content, so it is
    // resized here and does not scroll.
    drawingView_->resize(size);
    if (pageView_)
        pageView_->resize(size);
    if (unavailableLabel_)
        unavailableLabel_->resize(size);
    backgroundImageView_->resize(size);
}

} // namespace quorvel::bridge
