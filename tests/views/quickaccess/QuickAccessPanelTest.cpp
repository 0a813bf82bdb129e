// The quick-access panel: its notifications, the recording device's mounts, the link logo, the
// sync-error icon, the connecting animation in virtual time, the live dots and the bridge start.
#include "QuickAccessFakes.h"
#include "fakes/TraceCapture.h"
#include "gallery/WidgetTests.h"
#include "platform/MainQueue.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/window/Sheet.h"
#include "shell/controls/Theme.h"
#include "shell/controls/TrackingViews.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;
namespace names = shell::notification;
using Entries = std::vector<std::string>;

namespace {

// Fixture shared by every test. Work the panel defers "to the next turn" waits in the manual main
// queue until a test calls pump(), which returns how many tasks ran. Panels live in a vector so a
// test can destroy them at a chosen point and check that nothing reaches them afterwards.
class QuickAccessPanelTest : public ::testing::Test {
protected:
    QuickAccessPanelTest()
    {
        test::widgetApplication();
        // After the application, which installs the event loop's dispatcher.
        queue = std::make_unique<platform::ManualMainQueue>();
    }
    ~QuickAccessPanelTest() override
    {
        // Panels go first so that they are destroyed while the main queue they may have posted to
        // still exists.
        panels.clear();
        queue.reset();
    }

    QuickAccessSplitViewController& makePanel()
    {
        // Every panel gets the services of the one shared world, so two panels see the same fakes,
        // such as the bridge's list of starts.
        panels.push_back(std::make_unique<QuickAccessSplitViewController>(world.services()));
        return *panels.back();
    }
    // Images are compared by the name stored in the view's "imageName" property, not by pixels.
    static std::string imageOf(const QLabel* view) { return view->property("imageName").toString().toStdString(); }
    static std::string logoOf(const QuickAccessSplitViewController& panel)
    {
        return imageOf(panel.outlets().ombrithLogoImageView);
    }
    void postFromWorker(std::string_view name, platform::ValueMap userInfo = {})
    {
        // The post runs on a new thread that is joined at once, so the notification arrives off
        // the main thread. The reference capture holds because join() waits for the thread. Tests
        // use this to check that handlers change nothing until the main queue runs.
        std::thread([&] { world.notifications.post(name, userInfo); }).join();
    }

    test::PanelWorld world;
    std::unique_ptr<platform::ManualMainQueue> queue;
    std::vector<std::unique_ptr<QuickAccessSplitViewController>> panels;
    fakes::TraceCapture trace;
};

void enter(QWidget& widget)
{
    // The same point serves as local, window and screen position; sendEvent delivers the event
    // directly, so hover handling runs whether or not the cursor is really over the widget.
    QEnterEvent event(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// Construction logs "layout" and "seperate" and starts the bridge on port 8899. The device is
// already listed among the mounts, so the panel counts it as connected and takes the device name
// from the last part of its path. No client is connected, so the logo stays off.
TEST_F(QuickAccessPanelTest, LoadsInOrderAndClicksThePensBoxOnTheNextTurn)
{
    world.mounts.mounts.push_back({QStringLiteral("/media/u/KTR-M700"), true, 1000, 500});
    auto& panel = makePanel();
    EXPECT_EQ(world.log.entries, (Entries{"layout", "seperate"}));
    EXPECT_EQ(world.bridge.starts, std::vector<std::uint16_t>{8899});
    EXPECT_TRUE(panel.isTavoConnected());
    ASSERT_TRUE(panel.zorStorageData());
    EXPECT_EQ(panel.zorStorageData()->deviceName, QStringLiteral("KTR-M700"));
    EXPECT_FALSE(panel.outlets().synchrnoizeErrorNoticeImageView->isVisibleTo(&panel));
    EXPECT_EQ(panel.lastLoginAccount(), "Guest");
    // The pens box click is deferred, so "quorvelBox" appears only after this turn runs.
    queue->pump();
    EXPECT_EQ(world.log.entries, (Entries{"layout", "seperate", "quorvelBox"}));
    EXPECT_EQ(logoOf(panel), "logo-ink-off");
}

TEST_F(QuickAccessPanelTest, TheDeviceMountResetsItsFlagsAndClicksThePensThenTheTavoBox)
{
    // Runs once with goToTavoVCWhenTavoConnected off and once with it on, each time with a fresh
    // panel and both data flags set to true.
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "raising" : "not raising");
        world.defaults.set(shell::defaultsKey::goToTavoVCWhenTavoConnected, raise);
        world.defaults.set(shell::defaultsKey::isTavoDataTransfered, true);
        world.defaults.set(shell::defaultsKey::isTavoDataInitialized, true);
        // Drops the previous pass's panel so that only one panel reacts to the mounts.
        panels.clear();
        auto& panel = makePanel();
        panel.show();
        // Another window takes the focus so that a later raise of the panel can be seen;
        // processEventsUntil waits for the window system to report the change.
        QWidget other;
        other.show();
        other.activateWindow();
        queue->pump();
        ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &other; }));
        world.log.entries.clear();

        // A volume with another name is ignored: nothing is clicked and the transfer flag keeps
        // its value.
        world.volumes.mount("/media/u/USB-STICK");
        world.volumes.unmount("/media/u/USB-STICK");
        EXPECT_TRUE(world.log.entries.empty());
        EXPECT_TRUE(world.defaults.boolForKey(shell::defaultsKey::isTavoDataTransfered));

        // Mounting the device clicks both boxes at once, without waiting for a turn, and resets
        // both data flags to false.
        world.volumes.mount("/media/u/KTR-M700");
        EXPECT_EQ(world.log.entries, (Entries{"quorvelBox", "tavoBox"}));
        EXPECT_FALSE(world.defaults.boolForKey(shell::defaultsKey::isTavoDataTransfered));
        EXPECT_FALSE(world.defaults.boolForKey(shell::defaultsKey::isTavoDataInitialized));
        EXPECT_TRUE(panel.isTavoConnected());
        queue->pump();
        // The raise happens only after the queued turn, and only when the flag is on.
        if (raise) {
            EXPECT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &panel; }));
        }
        // One more round of events, so that a late activation would still be caught in the pass
        // where the flag is off.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow() == &panel, raise);
        // The device is unmounted and the queue drained so the next pass starts without it.
        world.volumes.unmount("/media/u/KTR-M700");
        queue->pump();
    }
}

// The password sheet must be ended with Stop when the device goes away, while the data-transfer
// sheet stays shown; QPointer turns null if a sheet is deleted.
TEST_F(QuickAccessPanelTest, UnmountingTheDeviceEndsEverySheetButTheImport)
{
    auto& panel = makePanel();
    panel.show();
    world.volumes.mount("/media/u/KTR-M700");
    queue->pump();
    std::optional<shell::SheetResponse> penResponse;
    QPointer<shell::Sheet> pen = new shell::Sheet(&panel, QStringLiteral("passwordVC"));
    QObject::connect(pen, &shell::Sheet::ended, [&](shell::SheetResponse response) { penResponse = response; });
    QPointer<shell::Sheet> import = new shell::Sheet(&panel, QString::fromLatin1(shell::kDataTransferSheetIdentifier));
    pen->present();
    import->present();

    // Unmounting some other volume must not end any sheet.
    world.volumes.mount("/media/u/OTHER");
    world.volumes.unmount("/media/u/OTHER");
    queue->pump();
    EXPECT_FALSE(penResponse);

    // The connection state clears as soon as the device is unmounted, but the sheets end only on
    // the next turn.
    world.volumes.unmount("/media/u/KTR-M700");
    EXPECT_FALSE(panel.isTavoConnected());
    EXPECT_FALSE(panel.zorStorageData());
    queue->pump();
    EXPECT_EQ(penResponse, shell::SheetResponse::Stop);
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->isVisible());
    import->endSheet(shell::SheetResponse::Cancel);
}

// The logo is on only when a client is connected and the device is mounted, in either order. Each
// step checks that nothing changes before the turn and then checks the logo and the matching text
// colour: "#Bg2" when the logo is on, "#LNB_F2" when it is off.
TEST_F(QuickAccessPanelTest, TheLogoIsOnOnlyWhileAClientIsConnectedAndTheDeviceMounted)
{
    auto& panel = makePanel();
    panel.show();
    queue->pump();
    const auto textColor = [&] { return panel.outlets().ombrithTextField->palette().color(QPalette::WindowText); };
    const struct {
        const char* step;
        std::function<void()> act;
        const char* logo;
    } steps[] = {
        {"mount alone", [&] { world.volumes.mount("/media/u/KTR-M700"); }, "logo-ink-off"},
        {"a client connects", [&] { postFromWorker(names::OmbrithClientConnected); }, "logo-ink-on"},
        {"unmount", [&] { world.volumes.unmount("/media/u/KTR-M700"); }, "logo-ink-off"},
        {"mount with the client there", [&] { world.volumes.mount("/media/u/KTR-M700"); }, "logo-ink-on"},
        {"the client leaves", [&] { postFromWorker(names::OmbrithClientDisonnected); }, "logo-ink-off"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const std::string before = logoOf(panel);
        step.act();
        EXPECT_EQ(logoOf(panel), before) << "changes on the next turn only";
        queue->pump();
        EXPECT_EQ(logoOf(panel), step.logo);
        EXPECT_EQ(textColor(), *shell::Theme::color(std::string_view(step.logo) == "logo-ink-on" ? "#Bg2" : "#LNB_F2"));
    }
}

// Only the "error" state shows the icon. Each valid post from a worker queues exactly one task.
TEST_F(QuickAccessPanelTest, OnlyAnErrorStateShowsTheSyncIcon)
{
    auto& panel = makePanel();
    panel.show();
    queue->pump();
    QLabel* icon = panel.outlets().synchrnoizeErrorNoticeImageView;
    const struct {
        const char* state;
        bool shown;
    } cases[] = {{"error", true}, {"running", false}, {"error", true}, {"finished", false}, {"error", true}, {"none", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const bool before = !icon->isHidden();
        postFromWorker(names::inkServerSynchronizeStateChanged, {{"syncState", std::string(c.state)}});
        EXPECT_EQ(!icon->isHidden(), before) << "nothing before the main queue runs";
        EXPECT_EQ(queue->pump(), 1);
        EXPECT_EQ(!icon->isHidden(), c.shown);
    }
    // An integer sync state, or no user info at all, queues nothing; the handler traces the nil
    // message and returns.
    postFromWorker(names::inkServerSynchronizeStateChanged, {{"syncState", std::int64_t{3}}});
    postFromWorker(names::inkServerSynchronizeStateChanged);
    EXPECT_TRUE(queue->empty());
    EXPECT_TRUE(trace.contains("Recived sync state is nil... return"));
}

// The sign-in button shows only for an "error" state while isSignInNeeded returns true when the
// notification is handled. The lambdas read the test's locals by reference, so each case sets the
// flag before posting. A click calls signInAgain exactly once.
TEST_F(QuickAccessPanelTest, AnErrorThatOnlyANewSignInMendsOffersOneUnderTheSettingsBox)
{
    bool signInNeeded = false;
    int signInRequests = 0;
    QuickAccessServices services = world.services();
    services.isSignInNeeded = [&signInNeeded] { return signInNeeded; };
    services.signInAgain = [&signInRequests] { ++signInRequests; };
    panels.push_back(std::make_unique<QuickAccessSplitViewController>(services));
    auto& panel = *panels.back();
    panel.show();
    queue->pump();
    QPushButton* signInAgain = panel.outlets().signInAgainButton;
    EXPECT_EQ(signInAgain->text(), shell::localized("Sync_signInAgain"));
    const struct {
        const char* state;
        bool needed;
        bool offered;
    } cases[] = {{"error", false, false}, {"error", true, true}, {"none", false, false}, {"running", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        signInNeeded = c.needed;
        world.notifications.post(names::inkServerSynchronizeStateChanged, {{"syncState", std::string(c.state)}});
        queue->pump();
        EXPECT_EQ(signInAgain->isVisible(), c.offered);
    }
    signInNeeded = true;
    world.notifications.post(names::inkServerSynchronizeStateChanged, {{"syncState", std::string("error")}});
    queue->pump();
    QTest::mouseClick(signInAgain, Qt::LeftButton);
    EXPECT_EQ(signInRequests, 1);
}

TEST_F(QuickAccessPanelTest, AfterTwoShowingsEachNotificationRunsItsHandlerOnce)
{
    auto& panel = makePanel();
    // Showing twice must not register the observers twice; every table entry checks that each
    // notification logs its steps exactly once.
    panel.show();
    panel.hide();
    panel.show();
    queue->pump();
    // Handlers that select a pen read its MAC from the "mac" key and log it as "select <mac>".
    const platform::ValueMap mac{{"mac", std::string("a1b2c3d4e5f6")}};
    const struct {
        std::string_view name;
        platform::ValueMap userInfo;
        Entries entries;
    } listAndBoxes[] = {
        {names::openSettingMenu, {}, {"settingBox"}},
        {names::penListChanged, {}, {"seperate"}},
        {names::penNameChanged, mac, {"remover", "rebuild", "reload", "select a1b2c3d4e5f6"}},
        {names::splitViewItemChangedToPenInfo, mac, {"select a1b2c3d4e5f6"}},
        {names::penSelectionShouldRemove, {}, {"remover"}},
        {names::penBatteryInfoShouldReload, {}, {"reload"}},
        {names::penBatteryReloadAndSelectPen, mac, {"remover", "seperate", "reload", "select a1b2c3d4e5f6"}},
    };
    for (const auto& c : listAndBoxes) {
        SCOPED_TRACE(c.name);
        world.log.entries.clear();
        world.notifications.post(c.name, c.userInfo);
        queue->pump();
        EXPECT_EQ(world.log.entries, c.entries);
    }

    // The connecting animation is driven by the virtual scheduler, not the main queue: start
    // leaves one pending timer and stop cancels it, with no pump needed.
    world.notifications.post(names::startPenConnectingAnimation);
    EXPECT_EQ(world.scheduler.pendingCount(), 1u);
    world.notifications.post(names::stopPenConnectingAnimation);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);

    world.notifications.post(names::OmbrithClientConnected);
    EXPECT_EQ(queue->pump(), 1);
    EXPECT_TRUE(panel.isClientConnected());
    world.notifications.post(names::OmbrithClientDisonnected);
    EXPECT_EQ(queue->pump(), 1);
    EXPECT_FALSE(panel.isClientConnected());

    // The language change rewrites the title, so the placeholder "x" must be replaced.
    panel.outlets().settingTextField->setText(QStringLiteral("x"));
    world.notifications.post(names::leftPanelTitleLanguageShouldChange);
    EXPECT_EQ(queue->pump(), 1);
    EXPECT_NE(panel.outlets().settingTextField->text(), QStringLiteral("x"));

    world.notifications.post(names::inkServerSynchronizeStateChanged, {{"syncState", std::string("error")}});
    EXPECT_EQ(queue->pump(), 1);
    EXPECT_FALSE(panel.outlets().synchrnoizeErrorNoticeImageView->isHidden());
}

// A missing, non-text or wrongly spelled ("Mac") MAC selects nothing. The two selection-only posts
// log nothing. The penNameChanged and penBatteryReloadAndSelectPen handlers still run their
// "remover" step and stop before any other step, which gives two "remover" entries.
TEST_F(QuickAccessPanelTest, AMissingOrNonTextMacIsTracedAndSelectsNothing)
{
    auto& panel = makePanel();
    panel.show();
    queue->pump();
    world.log.entries.clear();
    world.notifications.post(names::splitViewItemChangedToPenInfo);
    world.notifications.post(names::splitViewItemChangedToPenInfo, {{"mac", std::int64_t{1}}});
    world.notifications.post(names::penNameChanged, {{"Mac", std::string("a1b2c3d4e5f6")}});
    world.notifications.post(names::penBatteryReloadAndSelectPen);
    queue->pump();
    EXPECT_EQ(world.log.entries, (Entries{"remover", "remover"}));
    EXPECT_TRUE(trace.contains("received user info is nil... return"));
}

// Tasks queued before the panel is destroyed still run, since the pump count is above zero, but
// they deliver nothing. After destruction no post, dot or unmount queues anything.
TEST_F(QuickAccessPanelTest, ADestroyedPanelIsReachedByNothing)
{
    auto& panel = makePanel();
    panel.show();
    queue->pump();
    std::thread([&] {
        world.notifications.post(names::inkServerSynchronizeStateChanged, {{"syncState", std::string("error")}});
        world.notifications.post(names::OmbrithClientConnected);
        world.hub->dotDelegate(pen::Dot{}, pen::PenConnectingType::BT, nullptr);
    }).join();
    world.notifications.post(names::leftPanelTitleLanguageShouldChange);
    world.volumes.mount("/media/u/KTR-M700");
    // Counted after the synchronous mount clicks, so later growth could only come from the
    // destroyed panel.
    const std::size_t logged = world.log.entries.size();
    panels.clear();
    EXPECT_GT(queue->pump(), 0);
    EXPECT_TRUE(world.liveStrokes->received().empty());
    // Each post carries a valid sync state, so a missing argument cannot be why nothing is queued.
    for (const std::string_view name : {names::inkServerSynchronizeStateChanged, names::openSettingMenu, names::penListChanged})
        world.notifications.post(name, {{"syncState", std::string("error")}});
    world.hub->dotDelegate(pen::Dot{}, pen::PenConnectingType::BT, nullptr);
    world.volumes.unmount("/media/u/KTR-M700");
    EXPECT_EQ(queue->pump(), 0);
    EXPECT_EQ(world.log.entries.size(), logged);
}

// Three images share 2000 ms, so each lasts about 666.7 ms: at 666 ms the first still shows and at
// 667 ms the second. At 2000 ms the cycle wraps, and at 6000 ms nine steps have passed, back to
// the first image. Going on to 6700 ms passes 6666.7 ms, which shows the second.
TEST_F(QuickAccessPanelTest, TheAnimationStepsEveryThirdOfTwoSecondsInVirtualTime)
{
    auto& panel = makePanel();
    panel.show();
    QLabel* image = panel.outlets().penConnectImageView;
    EXPECT_TRUE(image->isHidden());
    world.notifications.post(names::startPenConnectingAnimation);
    EXPECT_FALSE(image->isHidden());
    const struct {
        std::chrono::milliseconds at;
        const char* image;
    } frames[] = {{0ms, "ic-connecting-1"},    {666ms, "ic-connecting-1"}, {667ms, "ic-connecting-2"},
                  {1333ms, "ic-connecting-3"}, {1999ms, "ic-connecting-3"}, {2000ms, "ic-connecting-1"},
                  {2667ms, "ic-connecting-2"}, {6000ms, "ic-connecting-1"}};
    // Advances by the difference, so the total virtual time always equals the frame's time.
    std::chrono::milliseconds now{0};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.at.count());
        world.scheduler.advance(frame.at - now);
        now = frame.at;
        EXPECT_EQ(imageOf(image), frame.image);
    }
    world.scheduler.advance(700ms);
    EXPECT_EQ(imageOf(image), "ic-connecting-2");
    world.notifications.post(names::startPenConnectingAnimation);
    // Restarting shows the first image at once and still leaves a single pending timer.
    EXPECT_EQ(imageOf(image), "ic-connecting-1") << "a restart begins at the first image";
    EXPECT_EQ(world.scheduler.pendingCount(), 1u);
    world.notifications.post(names::stopPenConnectingAnimation);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(image->isHidden());
}

// A hundred dots from a worker, alternating BT and HID, are each queued as one task. None arrive
// before the pump. They arrive in order, with x and type kept, on the test's main thread as
// recorded by the fake.
TEST_F(QuickAccessPanelTest, DotsFromAWorkerReachTheHandlerOnTheMainThreadInOrder)
{
    makePanel();
    queue->pump();
    std::thread([&] {
        for (int i = 0; i < 100; ++i) {
            pen::Dot dot;
            dot.x = static_cast<float>(i);
            world.hub->dotDelegate(dot, i % 2 ? pen::PenConnectingType::HID : pen::PenConnectingType::BT, nullptr);
        }
    }).join();
    EXPECT_TRUE(world.liveStrokes->received().empty());
    EXPECT_EQ(queue->pump(), 100);
    const auto dots = world.liveStrokes->received();
    ASSERT_EQ(dots.size(), 100u);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i].x, static_cast<float>(i));
        EXPECT_EQ(dots[i].type, i % 2 ? pen::PenConnectingType::HID : pen::PenConnectingType::BT);
        EXPECT_EQ(dots[i].thread, std::this_thread::get_id());
    }
}

// Building a second panel starts the bridge again on the same port and takes over the hub's dot
// delegate.
TEST_F(QuickAccessPanelTest, ASecondPanelTakesTheDotsOverAndStartsTheBridgeAgain)
{
    makePanel();
    makePanel();
    EXPECT_EQ(world.bridge.starts, (std::vector<std::uint16_t>{8899, 8899}));
    // The second panel holds the dots: once it is gone they reach nobody, although the first lives.
    panels.pop_back();
    world.hub->dotDelegate(pen::Dot{}, pen::PenConnectingType::BT, nullptr);
    queue->pump();
    EXPECT_TRUE(world.liveStrokes->received().empty());
}

// The resize gives every box room for the click at (5, 5). A click on the link text field is
// logged as "ombrithBox". Hover is reported only while the panel is shown, so three enters give
// two entries.
TEST_F(QuickAccessPanelTest, BoxesPassTheirClicksAndTheLinkBoxItsHoverWhileShown)
{
    auto& panel = makePanel();
    panel.resize(260, 700);
    panel.show();
    queue->pump();
    world.log.entries.clear();
    const auto& o = panel.outlets();
    for (QWidget* box : {static_cast<QWidget*>(o.smartPenBox), static_cast<QWidget*>(o.tavoBox),
                         static_cast<QWidget*>(o.settingBox), static_cast<QWidget*>(o.csCenterBox),
                         static_cast<QWidget*>(o.ombrithTextField)})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(o.ombrithHelpButton, Qt::LeftButton);
    EXPECT_EQ(world.log.entries,
              (Entries{"quorvelBox", "tavoBox", "settingBox", "csCenterBox", "ombrithBox", "ombrithHelp"}));
    world.log.entries.clear();
    enter(*o.ombrithBox);
    panel.hide();
    enter(*o.ombrithBox);
    panel.show();
    enter(*o.ombrithBox);
    EXPECT_EQ(world.log.entries, (Entries{"hover in", "hover in"}));
}
