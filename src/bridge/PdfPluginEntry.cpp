// The PDF plugin's entry: the canvas's page view on QtPdf.
#include "bridge/PageBackgroundView.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>

#include <type_traits>

namespace quorvel::bridge {
namespace {

class QtPdfPageView final : public PageBackgroundView {
    static constexpr int kSideMargin = 6;

public:
    explicit QtPdfPageView(QWidget* parent) : PageBackgroundView(parent)
    {
        pdfView_ = new QPdfView(this);
        pdfView_->setObjectName(QStringLiteral("pdfView"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pdfView_);
        document_ = new QPdfDocument(this);
    }

    bool showDocument(const QString& path) override
    {
        // A document of its own until it proves readable, so a bad file leaves the page shown.
        auto* next = new QPdfDocument(this);
        if (next->load(path) != QPdfDocument::Error::None || next->pageCount() < 1) {
            delete next;
            return false;
        }
        pdfView_->setPageMode(QPdfView::PageMode::SinglePage);
        pdfView_->setZoomMode(QPdfView::ZoomMode::FitInView);
        // The fit leaves room for the page spacing below the page but none for the margins above and
        // below it, so any margin there makes the fitted page a few pixels too tall for the view and
        // brings up a scroll bar. Red shows at the sides only.
        pdfView_->setDocumentMargins(QMargins(kSideMargin, 0, kSideMargin, 0));
        QPalette red = pdfView_->palette();
        for (const auto role : {QPalette::Dark, QPalette::Window, QPalette::Base})
            red.setColor(role, Qt::red);
        pdfView_->setPalette(red);
        pdfView_->setDocument(next);
        delete std::exchange(document_, next);
        if (document_->pageCount() > 1)
            pdfView_->pageNavigator()->jump(1, {}, 0);
        return true;
    }

    int pageCount() const override { return pdfView_->document() ? document_->pageCount() : 0; }
    int currentPage() const override { return pdfView_->pageNavigator()->currentPage(); }
    bool isSinglePageFitted() const override
    {
        return pdfView_->pageMode() == QPdfView::PageMode::SinglePage &&
               pdfView_->zoomMode() == QPdfView::ZoomMode::FitInView;
    }
    double zoomFactor() const override { return pdfView_->zoomFactor(); }
    void setZoomFactor(double factor) override { pdfView_->setZoomFactor(factor); }

private:
    QPdfView* pdfView_ = nullptr;
    QPdfDocument* document_ = nullptr;
};

} // namespace
} // namespace quorvel::bridge

extern "C" __attribute__((visibility("default"))) quorvel::bridge::PageBackgroundView*
quorvelPageBackgroundViewV1(QWidget* parent)
{
    static_assert(std::is_same_v<decltype(&quorvelPageBackgroundViewV1), quorvel::bridge::PageBackgroundViewEntry>);
    return new quorvel::bridge::QtPdfPageView(parent);
}
