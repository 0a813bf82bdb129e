#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::store {
class NoteDataTaskHelper;
}

namespace quorvel::bridge {

class PageBackgroundView;
class PdfPlugin;

struct CanvasServices {
    platform::UserDefaults& defaults;        // "noteDataDestination", "lastLoginAccount"
    store::NoteDataTaskHelper& downloader;   // fetches a missing notebook package
    // The package address of a notebook; the store's by default.
    std::function<std::optional<std::string>(std::int64_t section, std::int64_t owner, std::int64_t note)>
        noteZipFileURL;
    PdfPlugin* pdf = nullptr;  // makes the page view; without it the canvas says it cannot show pages
};

// Shows the page backgrounds of one fixed notebook (section 3, owner 27, note 570) from its package
// in the notebook folder, on a red background, one page fitted into the view; the second page when
// there is one. A missing package folder starts one download, and the canvas loads again once that
// download has put the package in place. Every failure of a load is silent; a missing PDF plugin is
// said in the view. A window of its own.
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

    // Null when the PDF plugin could not be opened.
    PageBackgroundView* pageView() const { return pageView_; }
    QLabel* unavailableLabel() const { return unavailableLabel_; }
    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    bool isDownloading() const { return downloading_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startDownload(const std::string& packageAddress, const std::filesystem::path& folder, std::int64_t section,
                       std::int64_t owner, std::int64_t note);
    void fitToScrollView();
    void retranslate();

    CanvasServices services_;
    std::string lastLoginAccount_;
    QScrollArea* scrollView_ = nullptr;
    QWidget* drawingView_ = nullptr;
    PageBackgroundView* pageView_ = nullptr;
    QLabel* unavailableLabel_ = nullptr;
    std::unique_ptr<QLabel> backgroundImageView_;  // made and sized, never placed
    bool downloading_ = false;
};

} // namespace quorvel::bridge
