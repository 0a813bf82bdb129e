#include "bridge/CanvasViewController.h"

#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/notebooks/NoteDataTaskHelper.h"
#include "store/notebooks/NotePackage.h"
#include "store/notebooks/PgdefReader.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::bridge {

CanvasViewController::CanvasViewController(CanvasServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("canvasVC"));
    if (!services_.noteZipFileURL)
        services_.noteZipFileURL = store::getNoteZipFileURL;
    lastLoginAccount_ = shell::lastLoginAccountOrGuest(services_.defaults);

    scrollView_ = new QScrollArea(this);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView_);

    const QSize size = scrollView_->size();
    // On the scroll view itself, not in its scrolled content.
    drawingView_ = new QWidget(scrollView_);
    drawingView_->setObjectName(QStringLiteral("drawingView"));
    drawingView_->setGeometry(QRect(QPoint(0, 0), size));
    pdfView_ = new QPdfView(drawingView_);
    pdfView_->setObjectName(QStringLiteral("pdfView"));
    pdfView_->setGeometry(QRect(QPoint(0, 0), size));
    backgroundImageView_ = std::make_unique<QLabel>();
    backgroundImageView_->setGeometry(QRect(QPoint(0, 0), size));
    document_ = new QPdfDocument(this);

    loadNote(3, 27, 570);
}

CanvasViewController::~CanvasViewController() = default;

void CanvasViewController::loadNote(std::int64_t section, std::int64_t owner, std::int64_t note)
{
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
    if (!fs::exists(folder, error)) {
        const QUrl url(QString::fromStdString(*packageAddress), QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty()) {
            trace("loadNote: the package address is not a URL");
            return;
        }
        // Shown the next time the canvas loads.
        services_.downloader.downloadNoteZipFile(url, folder);
        return;
    }
    const auto definition = store::readPgdefFile(folder / store::kPgdefEntryName);
    if (!definition) {
        trace("loadNote: no readable notebook definition in", folder.string());
        return;
    }
    trace("loadNote: book", definition->book);

    const QString pdf = QString::fromStdString((folder / store::kPdfEntryName).string());
    if (document_->load(pdf) != QPdfDocument::Error::None || document_->pageCount() < 1) {
        trace("loadNote: no page in", pdf.toStdString());
        document_->close();
        return;
    }
    const QSizeF mediaBox = document_->pagePointSize(0);
    trace("loadNote: first page", mediaBox.width(), "x", mediaBox.height());

    pdfView_->setPageMode(QPdfView::PageMode::SinglePage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitInView);
    QPalette red = pdfView_->palette();
    for (const auto role : {QPalette::Dark, QPalette::Window, QPalette::Base})
        red.setColor(role, Qt::red);
    pdfView_->setPalette(red);
    pdfView_->setDocument(document_);
    if (document_->pageCount() > 1)
        pdfView_->pageNavigator()->jump(1, {}, 0);
}

void CanvasViewController::setZoomFactor(double factor)
{
    pdfView_->setZoomFactor(std::clamp(factor, kMinimumZoom, kMaximumZoom));
}

void CanvasViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitToScrollView();
}

void CanvasViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToScrollView();
}

void CanvasViewController::fitToScrollView()
{
    const QSize size = scrollView_->size();
    drawingView_->resize(size);
    pdfView_->resize(size);
    backgroundImageView_->resize(size);
}

} // namespace quorvel::bridge
