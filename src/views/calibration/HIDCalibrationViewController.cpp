/*
 * Runs the four-tap dongle calibration window. The Receiver posts each dot list from the dongle to
 * getCalibrationInfo on the main thread, where calibrationStepFor decides whether to show a corner
 * or to send the dots and close. The first show sizes the window to the primary screen and starts
 * calibration mode. stopCalibrationMode, reached from closeEvent or the destructor, undoes it at
 * most once through stopped_. Every close is queued through closeView, and with WA_DeleteOnClose a
 * close also deletes the widget.
 */
#include "views/calibration/HIDCalibrationViewController.h"

#include "pen/dongle/HIDDongleController.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel::views {

using platform::trace;

CalibrationStep calibrationStepFor(std::size_t dots)
{
    // The corner to tap next is the count itself: one dot shows corner 1, left-bottom, and three
    // dots show corner 3, right-bottom; zero or five dots fall through to traceOnly.
    if (dots >= 1 && dots <= 3)
        return {CalibrationStep::Kind::showCorner, dots};
    if (dots == 4)
        return {CalibrationStep::Kind::calibrate};
    return {};
}

// The dongle's receiver of calibration dots: called on whatever thread collected the dot, it hands
// the dots to the view on the main thread, while the view is there.
class HIDCalibrationViewController::Receiver final : public pen::dongle::HIDDongleCalibrationDelegate {
public:
    explicit Receiver(HIDCalibrationViewController* view) : view_(view) {}
    void getCalibrationInfo(const std::vector<pen::Dot>& caliDots) override
    {
        // The QPointer is copied into the task and tested on the main thread, so dots that arrive
        // after the view is deleted are dropped.
        platform::postToMain([view = view_, caliDots] {
            if (view)
                view->getCalibrationInfo(caliDots);
        });
    }

private:
    const QPointer<HIDCalibrationViewController> view_;
};

HIDCalibrationViewController::HIDCalibrationViewController(std::shared_ptr<pen::ZorPenHelper> hub, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), hub_(std::move(hub))
{
    setObjectName(QStringLiteral("HIDCalibrationViewController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Held as a shared pointer so it can be handed to the dongle controller as its delegate in
    // startCalibrationMode.
    receiver_ = std::make_shared<Receiver>(this);

    containerBox_ = new QFrame(this);
    containerBox_->setObjectName(QStringLiteral("containerBox"));
    containerBox_->setFrameShape(QFrame::Box);
    QPalette line = containerBox_->palette();
    line.setColor(QPalette::WindowText, shell::Theme::color("#L1").value_or(Qt::blue));
    containerBox_->setPalette(line);
    static constexpr std::array names{"leftTopCalibrationImageView", "leftBottomCalibrationImageView",
                                      "rightTopCalibrationImageView", "rightBottomCalibrationImageView"};
    const QPixmap target = shell::Theme::icon("ic-calibration-target").value_or(QIcon()).pixmap(48, 48);
    for (std::size_t corner = 0; corner < targets_.size(); ++corner) {
        targets_[corner] = new QLabel(containerBox_);
        targets_[corner]->setObjectName(QLatin1String(names[corner]));
        targets_[corner]->setPixmap(target);
        targets_[corner]->setFixedSize(48, 48);
        // A hidden target keeps its place, so the one shown sits exactly in its corner.
        QSizePolicy keep = targets_[corner]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        targets_[corner]->setSizePolicy(keep);
    }

    // The guide and the buttons on a card of their own: the rest of the window is see-through.
    auto* panel = new QFrame(containerBox_);
    panel->setObjectName(QStringLiteral("calibrationPanel"));
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::StyledPanel);
    QPalette card = panel->palette();
    card.setColor(QPalette::Window, shell::Theme::color("#Bg2").value_or(Qt::white));
    card.setColor(QPalette::WindowText, shell::Theme::color("#F1").value_or(Qt::black));
    panel->setPalette(card);
    guideLabel_ = new QLabel(panel);
    guideLabel_->setObjectName(QStringLiteral("guideLabel"));
    guideLabel_->setAlignment(Qt::AlignCenter);
    guideLabel_->setWordWrap(true);
    cancelButton_ = new QPushButton(panel);
    cancelButton_->setObjectName(QStringLiteral("cancelCalibrationButton"));
    resetButton_ = new QPushButton(panel);
    resetButton_->setObjectName(QStringLiteral("initializeCalibrationButton"));
    connect(cancelButton_, &QPushButton::clicked, this, &HIDCalibrationViewController::cancelCalibrationButtonAction);
    connect(resetButton_, &QPushButton::clicked, this, &HIDCalibrationViewController::initializeCalibrationButtonAction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(resetButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 18, 24, 18);
    panelLayout->addWidget(guideLabel_);
    panelLayout->addLayout(buttons);

    // A 3×3 grid puts the targets in the four outer cells and the panel in the middle; stretching
    // the middle row and column pushes the targets into the box's corners.
    auto* grid = new QGridLayout(containerBox_);
    grid->addWidget(targets_[0], 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(targets_[1], 2, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(targets_[2], 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(targets_[3], 2, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(panel, 1, 1, Qt::AlignCenter);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(containerBox_);
    // The view opens on the left-top target before any dot arrives.
    showCorner(0);
    retranslate();
}

HIDCalibrationViewController::~HIDCalibrationViewController()
{
    // A view deleted without being closed still leaves the dongle and the hub as it found them.
    if (started_)
        stopCalibrationMode();
}

void HIDCalibrationViewController::setHidController(std::shared_ptr<pen::dongle::HIDDongleController> controller)
{
    hidController_ = std::move(controller);
}

void HIDCalibrationViewController::present()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

void HIDCalibrationViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show sets the geometry and starts calibration; showing the view again after a
    // hide does neither.
    if (std::exchange(started_, true))
        return;
    // Over the whole primary screen, the box 2.5 % inside each edge.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = screen->geometry();
        setGeometry(frame);
        // Half of 5 % on each side: a 1920×1080 screen gives 48 px left and right and 27 px top
        // and bottom.
        const int horizontal = static_cast<int>(frame.width() * 0.05 * 0.5);
        const int vertical = static_cast<int>(frame.height() * 0.05 * 0.5);
        layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
    }
    startCalibrationMode();
}

void HIDCalibrationViewController::closeEvent(QCloseEvent* event)
{
    stopCalibrationMode();
    QWidget::closeEvent(event);
}

void HIDCalibrationViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HIDCalibrationViewController::retranslate()
{
    guideLabel_->setText(shell::localized("HIDCalibration_guide"));
    cancelButton_->setText(shell::localized("Dialog_Cancel"));
    resetButton_->setText(shell::localized("HIDCalibration_reset"));
}

void HIDCalibrationViewController::startCalibrationMode()
{
    // Without a controller nothing is started, and the hub's mode is left alone.
    if (!hidController_) {
        trace("startCalibrationMode: no dongle controller");
        return;
    }
    hidController_->requestStartForceSerialTransfer();
    hub_->setCalibrationMode(true);
    hidController_->setCalibrationDelegate(receiver_);
    // The dots the controller already holds are fed in at once, so the target matches them; if
    // four are already held, this calibrates and closes right away.
    getCalibrationInfo(hidController_->hid_calibrationDots());
}

void HIDCalibrationViewController::stopCalibrationMode()
{
    // stopped_ is set even without a controller, so the stop runs at most once, whether closeEvent
    // or the destructor reaches it first.
    if (std::exchange(stopped_, true))
        return;
    if (!hidController_) {
        trace("stopCalibrationMode: no dongle controller");
        return;
    }
    hidController_->requestStopForceSerialTransfer();
    hub_->setCalibrationMode(false);
    // Clearing the delegate ends dot delivery before the held dots are forgotten.
    hidController_->setCalibrationDelegate({});
    hidController_->clearCalibrationDots();
}

void HIDCalibrationViewController::getCalibrationInfo(const std::vector<pen::Dot>& caliDots)
{
    trace("getCalibrationInfo: calibration dots", caliDots.size());
    // Dots posted before the stop but delivered after it are ignored.
    if (stopped_)
        return;
    const CalibrationStep step = calibrationStepFor(caliDots.size());
    switch (step.kind) {
    case CalibrationStep::Kind::showCorner:
        showCorner(step.corner);
        break;
    case CalibrationStep::Kind::calibrate:
        doCalibration(caliDots);
        // Calibrates and closes in one step; the close stops calibration mode, so no later dots
        // are taken.
        closeView();
        break;
    case CalibrationStep::Kind::traceOnly:
        break;
    }
}

void HIDCalibrationViewController::showCorner(std::size_t corner)
{
    visibleCorner_ = corner;
    // Exactly one target is visible at a time.
    for (std::size_t k = 0; k < targets_.size(); ++k)
        targets_[k]->setVisible(k == corner);
}

void HIDCalibrationViewController::doCalibration(const std::vector<pen::Dot>& caliDots)
{
    trace("doCalibration");
    if (!hidController_) {
        trace("doCalibration: no dongle controller");
        return;
    }
    // The dots go with false as the second argument; initCalibration sends an empty list with
    // true.
    hidController_->sendCalibrationInfo(caliDots, false);
}

void HIDCalibrationViewController::initCalibration()
{
    if (!hidController_) {
        trace("initCalibration: no dongle controller");
        return;
    }
    hidController_->sendCalibrationInfo({}, true);
    // Closed after the send, so calibration mode ends just as it does with Cancel.
    closeView();
}

void HIDCalibrationViewController::cancelCalibrationButtonAction()
{
    closeView();
}

void HIDCalibrationViewController::initializeCalibrationButtonAction()
{
    initCalibration();
}

void HIDCalibrationViewController::closeView()
{
    // Queued because the caller may be a button's clicked handler or getCalibrationInfo, and the
    // close deletes this widget.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace quorvel::views
