#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace quorvel::pen {
struct Dot;
class ZorPenHelper;
}
namespace quorvel::pen::dongle {
class HIDDongleController;
}

namespace quorvel::views {

// What the calibration view does once `dots` calibration dots are collected: show the corner to tap
// next (1 to 3 dots), send the calibration (4), or only trace (none, or more than four).
struct CalibrationStep {
    enum class Kind { traceOnly, showCorner, calibrate };
    Kind kind = Kind::traceOnly;
    std::size_t corner = 0;  // 0 left-top, 1 left-bottom, 2 right-top, 3 right-bottom

    friend bool operator==(const CalibrationStep&, const CalibrationStep&) = default;
};
CalibrationStep calibrationStepFor(std::size_t dots);

// Calibrates the pen behind a USB dongle: a frameless, see-through window over the whole screen
// shows one target at a time in the corners of a box; the pen's taps come back as calibration dots,
// and the fourth sends the calibration. While shown, the dongle is in its forced serial transfer and
// the hub in calibration mode; every way of closing it ends both and forgets the dots. Without a
// dongle controller only Cancel does something.
class HIDCalibrationViewController final : public QWidget {
    Q_OBJECT
public:
    explicit HIDCalibrationViewController(std::shared_ptr<pen::ZorPenHelper> hub, QWidget* parent = nullptr);
    ~HIDCalibrationViewController() override;

    // Before the view is shown.
    void setHidController(std::shared_ptr<pen::dongle::HIDDongleController> controller);
    // Over the primary screen, modal for the whole program.
    void present();

    // Every calibration dot collected so far, on the main thread.
    void getCalibrationInfo(const std::vector<pen::Dot>& caliDots);
    void cancelCalibrationButtonAction();
    void initializeCalibrationButtonAction();

    // The corner whose target shows (0 left-top … 3 right-bottom).
    std::size_t visibleCorner() const { return visibleCorner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Receiver;

    void startCalibrationMode();
    void stopCalibrationMode();
    void initCalibration();
    void doCalibration(const std::vector<pen::Dot>& caliDots);
    void showCorner(std::size_t corner);
    // Queued: the view closes after what is running now.
    void closeView();
    void retranslate();

    const std::shared_ptr<pen::ZorPenHelper> hub_;
    std::shared_ptr<pen::dongle::HIDDongleController> hidController_;
    std::shared_ptr<Receiver> receiver_;
    bool started_ = false;
    bool stopped_ = false;
    std::size_t visibleCorner_ = 0;

    QFrame* containerBox_ = nullptr;
    std::array<QLabel*, 4> targets_{};  // leftTop, leftBottom, rightTop, rightBottom
    QLabel* guideLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
};

} // namespace quorvel::views
