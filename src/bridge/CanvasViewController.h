#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPdfDocument;
class QPdfView;
class QScrollArea;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::store {
class NoteDataTaskHelper;
}

namespace quorvel::bridge {

struct CanvasServices {
    platform::UserDefaults& defaults;        // "noteDataDestination", "lastLoginAccount"
    store::NoteDataTaskHelper& downloader;   // fetches a missing notebook package
    // The package address of a notebook; the store's by default.
    std::function<std::optional<std::string>(std::int64_t section, std::int64_t owner, std::int64_t note)>
        noteZipFileURL;
};

// Shows the page backgrounds of one fixed notebook (section 3, owner 27, note 570) from its package
// in the notebook folder, on a red background, one page fitted into the view; the second page when
// there is one. A missing package folder starts one download and shows nothing, also once it
// arrives. Every failure is silent. Nothing in the program opens the canvas yet.
class CanvasViewController final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumZoom = 0.1;
    static constexpr double kMaximumZoom = 5.0;

    explicit CanvasViewController(CanvasServices services, QWidget* parent = nullptr);
    ~CanvasViewController() override;

    void loadNote(std::int64_t section, std::int64_t owner, std::int64_t note);
    // The zoom, kept between the minimum and the maximum.
    void setZoomFactor(double factor);

    QPdfView* pdfView() const { return pdfView_; }
    const std::string& lastLoginAccount() const { return lastLoginAccount_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToScrollView();

    CanvasServices services_;
    std::string lastLoginAccount_;
    QScrollArea* scrollView_ = nullptr;
    QWidget* drawingView_ = nullptr;
    QPdfView* pdfView_ = nullptr;
    QPdfDocument* document_ = nullptr;
    std::unique_ptr<QLabel> backgroundImageView_;  // made and sized, never placed
};

} // namespace quorvel::bridge
