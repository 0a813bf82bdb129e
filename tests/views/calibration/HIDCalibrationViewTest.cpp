// The calibration view on a dongle controller that talks to a fake dongle over a pseudo-terminal.
#include "views/calibration/HIDCalibrationViewController.h"

#include "fakes/FakeDongle.h"
#include "gallery/WidgetTests.h"
#include "fakes/WaitUntil.h"
#include "pen/dongle/HIDCommandParser.h"
#include "pen/dongle/HIDDongleController.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::views;
using quorvel::pen::Bytes;
using quorvel::pen::Dot;
using quorvel::pen::dongle::HIDDongleController;

namespace {

// The packets the tests expect when calibration mode starts and when it stops; each is compared
// whole with what the fake dongle received.
const Bytes kStart{0x26, 0x00, 0x00};
const Bytes kStop{0x27, 0x00, 0x00};

// Builds the dot a tap at the given coordinates produces. tap and corners use the same scaling, so
// their dots match.
const auto corner = &fakes::calibrationDot;

class Calibration : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorvel::test::widgetApplication(); }

    Calibration()
    {
        // The port lookup always answers with the fake dongle's pseudo-terminal path.
        controller = HIDDongleController::make(pen::dongle::HIDDongleDevice{}, "2.0.11", scheduler,
                                               [this](const auto&) { return std::optional(dongle.path()); });
        controller->connectDongle();
        // Consumes the connect packet, so each test's first next() reads what the view sent.
        EXPECT_TRUE(dongle.nextPacket());  // the connect request
    }
    // The receive loop may end the controller on its own thread: the scheduler must outlive it.
    ~Calibration() override
    {
        // The view is deleted first, while the controller still exists; then the port is closed.
        delete view.data();
        controller->closeSerialPort();
        const std::weak_ptr<HIDDongleController> gone = controller;
        controller.reset();
        // The fixture's members are not destroyed until the last strong reference, which the
        // receive loop may hold, has dropped.
        EXPECT_TRUE(fakes::waitUntil([&] { return gone.expired(); }));
    }

    // With false, the view gets no dongle controller, the case where only cancel acts.
    HIDCalibrationViewController* open(bool withController = true)
    {
        view = new HIDCalibrationViewController(hub);
        if (withController)
            view->setHidController(controller);
        view->present();
        return view;
    }
    // What the view asked of the dongle, without waiting past what is already written.
    std::optional<Bytes> next() { return dongle.nextPacket(std::chrono::milliseconds(2000)); }
    bool closes()
    {
        // A view counts as closed once it is deleted or just hidden. Pending deleteLater calls are
        // then run, so a deleting view is gone before the test reads the dongle.
        const bool closed = quorvel::test::processEventsUntil([&] { return view.isNull() || !view->isVisible(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }
    // The pen's taps, as the live dot handling reports them: the k-th tap of a view at the k-th corner.
    void tap(int count)
    {
        for (int k = 0; k < count; ++k) {
            // Each dot is placed from how many the controller already holds, so later taps
            // continue the sequence: with 2 dots held, the next one is corner(30, 60).
            const std::size_t held = controller->hid_calibrationDots().size();
            controller->setCalibrationDot(corner(10.0f * (held + 1), 20.0f * (held + 1)));
        }
    }
    void pump() { QCoreApplication::processEvents(); }

    platform::ManualScheduler scheduler;
    fakes::FakeDongle dongle;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<HIDDongleController> controller;
    QPointer<HIDCalibrationViewController> view;
};

// The first count dots that tap produces starting from an empty controller; used to compute the
// expected calibration packet.
std::vector<Dot> corners(int count)
{
    std::vector<Dot> dots;
    for (int k = 0; k < count; ++k)
        dots.push_back(corner(10.0f * (k + 1), 20.0f * (k + 1)));
    return dots;
}

} // namespace

// Dot counts 0 and 5 give the default step, 1 to 3 show that corner, and 4 calibrates.
TEST(CalibrationStep, DotsOneToThreeMoveTheTargetTheFourthCalibratesTheRestTrace)
{
    using Kind = CalibrationStep::Kind;
    EXPECT_EQ(calibrationStepFor(0), CalibrationStep{});
    EXPECT_EQ(calibrationStepFor(1), (CalibrationStep{Kind::showCorner, 1}));
    EXPECT_EQ(calibrationStepFor(3), (CalibrationStep{Kind::showCorner, 3}));
    EXPECT_EQ(calibrationStepFor(4), CalibrationStep{Kind::calibrate});
    EXPECT_EQ(calibrationStepFor(5), CalibrationStep{});
}

TEST_F(Calibration, ShowingStartsTheModeAndFourTapsSendTheCalibrationAndClose)
{
    open();
    EXPECT_EQ(next(), kStart);
    EXPECT_TRUE(hub->isCalibrationMode());
    EXPECT_EQ(view->visibleCorner(), 0u);
    EXPECT_EQ(view->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(view->windowModality(), Qt::ApplicationModal);
    for (std::size_t dots = 1; dots <= 3; ++dots) {
        tap(1);
        pump();
        EXPECT_EQ(view->visibleCorner(), dots);
    }
    tap(1);
    EXPECT_EQ(view->visibleCorner(), 3u);  // until the main thread has the fourth dot
    // Computed from the same four corners the taps produced, so it matches only if the view used
    // every dot in order.
    Bytes calibration = pen::dongle::makeCalibrationInfo(*pen::dongle::calculateCalibration(corners(4), false));
    ASSERT_TRUE(closes());
    EXPECT_EQ(next(), calibration);
    EXPECT_EQ(next(), kStop);
    EXPECT_FALSE(hub->isCalibrationMode());
    EXPECT_TRUE(controller->hid_calibrationDots().empty());
}

TEST_F(Calibration, FourDotsHeldAtOpeningCalibrateAtOnceAndFewerShowTheirTarget)
{
    // Two dots held before opening, so the view starts at the second corner instead of 0.
    tap(2);
    open();
    EXPECT_EQ(next(), kStart);
    EXPECT_EQ(view->visibleCorner(), 2u);
    view->close();
    EXPECT_EQ(next(), kStop);

    // The expected packet is corners(4), so closing the view above must have cleared the two held
    // dots; otherwise these taps would start at the third corner.
    tap(4);
    open();
    EXPECT_EQ(next(), kStart);
    ASSERT_TRUE(closes());
    EXPECT_EQ(next(), pen::dongle::makeCalibrationInfo(*pen::dongle::calculateCalibration(corners(4), false)));
    EXPECT_EQ(next(), kStop);
}

TEST_F(Calibration, AFifthDotOnlyTraces)
{
    open();
    next();
    tap(3);
    pump();
    // A fifth dot arrives directly; step 5 has no action, so the view stays at corner 3 and stays
    // open.
    view->getCalibrationInfo(corners(5));
    EXPECT_EQ(view->visibleCorner(), 3u);
    EXPECT_TRUE(view->isVisible());
    view->findChild<QPushButton*>("cancelCalibrationButton")->click();
    ASSERT_TRUE(closes());
    EXPECT_EQ(next(), kStop);  // no calibration went out
}

TEST_F(Calibration, ResetSendsZerosAndCloses)
{
    open();
    next();
    view->findChild<QPushButton*>("initializeCalibrationButton")->click();
    // A three-byte header padded with zeros to 47 bytes.
    Bytes reset{0x28, 0x2C, 0x00};
    reset.resize(47, 0x00);
    ASSERT_TRUE(closes());
    EXPECT_EQ(next(), reset);
    EXPECT_EQ(next(), kStop);
    EXPECT_FALSE(hub->isCalibrationMode());
}

TEST_F(Calibration, WithoutAControllerOnlyCancelActs)
{
    open(false);
    // Without a controller, opening does not enter calibration mode and reset does nothing.
    EXPECT_FALSE(hub->isCalibrationMode());
    view->findChild<QPushButton*>("initializeCalibrationButton")->click();
    pump();
    EXPECT_TRUE(view->isVisible());
    view->findChild<QPushButton*>("cancelCalibrationButton")->click();
    ASSERT_TRUE(closes());
    // Nothing at all was written to the dongle.
    EXPECT_EQ(dongle.drain(), Bytes{});
}
