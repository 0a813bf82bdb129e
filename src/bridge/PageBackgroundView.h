#pragma once

#include <QWidget>

class QString;

namespace quorvel::bridge {

// The canvas's view of a notebook's page backgrounds, made by the PDF plugin on QtPdf: the program
// loads QtPdf only once a canvas opens. Main thread.
class PageBackgroundView : public QWidget {
public:
    using QWidget::QWidget;

    // Shows the PDF's pages one at a time, fitted into the view, on red; the second page when there is
    // one. False, keeping what it showed, when the file has no readable first page.
    virtual bool showDocument(const QString& path) = 0;
    // The document shown: its pages, the one in view (from 0), and the zoom.
    virtual int pageCount() const = 0;
    virtual int currentPage() const = 0;
    virtual bool isSinglePageFitted() const = 0;
    virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double factor) = 0;
};

// The plugin's one exported function: a new page view in `parent`. The name carries the interface's
// version, so that a plugin built against another one is not taken for this one.
using PageBackgroundViewEntry = PageBackgroundView* (*)(QWidget* parent);
inline constexpr const char* kPageBackgroundViewEntry = "quorvelPageBackgroundViewV1";
// Its file, beside the program.
inline constexpr const char* kPdfPluginFileName = "quorvel-pdf.so";

} // namespace quorvel::bridge
