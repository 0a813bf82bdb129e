/*
 * Exercises the application delegate's launch against a FakeLaunch, whose log records each side
 * effect as a string in the order it happens. A test checks a launch by comparing that log with an
 * expected sequence. Each test builds a delegate from the fake's services and calls
 * applicationDidFinishLaunching. It then drains the event loop with settle(), because parts of the
 * launch are queued rather than run at once. Quitting shows up as the "pens disconnected" and
 * "exit N" entries and the fake's recorded exit statuses. Routing shows up as "show login" or
 * "show main", since the recording router puts no view in the window.
 */
#include "app/AppDelegate.h"

#include "app/LaunchFakes.h"
#include "gallery/WidgetTests.h"
#include "platform/NotificationCenter.h"
#include "shell/Localization.h"
#include "shell/window/Sheet.h"
#include "shell/window/StoryboardFactory.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using app::test::FakeLaunch;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Runs what the event loop has queued, and what that queues, until nothing is left.
void settle()
{
    // Five turns is a fixed bound, not a check that the queue is empty, so a chain of posted
    // events deeper than five would be left undone.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class AppDelegateTest : public ::testing::Test {
protected:
    // A widget application must exist before any window controller is made.
    void SetUp() override { quorvel::test::widgetApplication(); }

    // tray chooses whether the fake services report a system tray, and arguments stand for the
    // command line. The delegate is returned only after settle(), so the queued launch steps have
    // run.
    std::unique_ptr<AppDelegate> launch(bool tray = true, const QStringList& arguments = {})
    {
        auto delegate = std::make_unique<AppDelegate>(fake.services(tray));
        delegate->applicationDidFinishLaunching(arguments);
        settle();
        return delegate;
    }
    // What the login manager's routing does: a view in the window, shown.
    static void route(AppDelegate& delegate)
    {
        // The window gets a widget as its content. The tests expect a window without content to
        // stay hidden.
        delegate.zorWindowController().setContent(new QWidget);
        delegate.zorWindowController().showAndActivate();
    }
    // Returns the log from the first entry equal to first to the end. If first was never logged,
    // find returns end and the result is empty.
    std::vector<std::string> effectsFrom(const std::string& first) const
    {
        const auto& all = fake.log.effects;
        return {std::find(all.begin(), all.end(), first), all.end()};
    }

    // Shared by the fixture's helpers. Tests that need several launches make their own FakeLaunch
    // per case instead.
    FakeLaunch fake;
};

} // namespace

TEST_F(AppDelegateTest, TheLaunchRunsItsStepsInOrderAndRoutesAGuestToTheLogin)
{
    // With the terms agreed, the gate routes instead of showing the agreement. No account is
    // signed in, so the route is the login.
    fake.defaults->set("isUserAgreedTermsOfUse", true);
    // Drops entries made while the fake was built, so the log holds only the launch.
    fake.log.effects.clear();
    const auto delegate = launch();
    EXPECT_THAT(fake.log.effects,
                ElementsAre("register defaults", "configure database", "set terminateAfterSynchronize",
                            "set inkServerSynchronizeState", "set isInkServerSynchronizeStateObserving",
                            "set supportingAppLanguage", "set defaultLanguageDefined", "language en", "tray shown",
                            "tray menu", "load bookmarks", "pens disconnected", "load credentials", "refresh notebooks",
                            "show login"));
    // The launch sets the sync state to "none" and the terminate flag to false.
    EXPECT_EQ(fake.defaults->stringForKey("inkServerSynchronizeState"), "none");
    EXPECT_FALSE(fake.defaults->boolForKey("terminateAfterSynchronize"));
    // The recording router put no view in the window, so it stays hidden.
    EXPECT_FALSE(delegate->zorWindowController().isVisible());
    EXPECT_EQ(delegate->zorWindowController().content(), nullptr);
    // Only the login menu has been pushed. The main menu comes later, from makeStatusBarMenu.
    ASSERT_EQ(fake.statusItem->menus.size(), 1u);
    EXPECT_EQ(fake.statusItem->menus.front(), shell::loginStatusMenu());
    EXPECT_EQ(delegate->userIdMenuItem()->text(), QStringLiteral("Not Authorized User"));
    EXPECT_THAT(fake.exits, IsEmpty());
}

TEST_F(AppDelegateTest, TheFirstLaunchsLanguageComesFromTheSystemsFirstChoice)
{
    // Each case gives the system's preferred UI languages, the value stored under
    // supportingAppLanguage, and the expected about action text. In these cases only "ko-KR" gives
    // Korean (0); "ko", "ko-US" and an empty list all give English (1).
    const struct {
        QStringList uiLanguages;
        std::int64_t stored;
        const char* about;
    } cases[] = {
        {{"ko-KR", "en-US"}, 0, "Quorvel 정보"},
        {{"ko"}, 1, "About Quorvel"},
        {{"ko-US"}, 1, "About Quorvel"},
        {{}, 1, "About Quorvel"},
    };
    for (const auto& c : cases) {
        // A fresh fake per case, so no language stored by an earlier case is found.
        FakeLaunch fresh;
        fresh.uiLanguages = c.uiLanguages;
        AppDelegate delegate(fresh.services());
        delegate.applicationDidFinishLaunching();
        settle();
        EXPECT_EQ(platform::valueAs<std::int64_t>(fresh.defaults->value("supportingAppLanguage")), c.stored);
        EXPECT_EQ(delegate.zorWindowController().findChild<QAction*>(QStringLiteral("aboutAction"))->text(),
                  QString::fromUtf8(c.about));
        // The shared localization table is switched as well, not only the window's texts.
        EXPECT_EQ(shell::localized("StatusBar_Quit"), c.stored == 0 ? QStringLiteral("Quorvel 종료")
                                                                     : QStringLiteral("Quit Quorvel"));
    }
}

TEST_F(AppDelegateTest, TheVersionCheckDecidesWhetherTheLaunchGoesOn)
{
    // continueLaunch resumes with the notebook refresh and the main view, because u1 is signed in.
    // stopLaunch leaves the launch paused with nothing more done. quit disconnects the pens and
    // exits with status 0.
    const struct {
        shell::VersionCheckOutcome outcome;
        std::vector<std::string> after;
        std::vector<int> exits;
    } cases[] = {
        {shell::VersionCheckOutcome::continueLaunch, {"refresh notebooks", "show main"}, {}},
        {shell::VersionCheckOutcome::stopLaunch, {}, {}},
        {shell::VersionCheckOutcome::quit, {"pens disconnected", "exit 0"}, {0}},
    };
    for (const auto& c : cases) {
        FakeLaunch fresh;
        fresh.defaults->set("isUserAgreedTermsOfUse", true);
        fresh.signedIn("u1");
        app::test::ScriptedVersionCheck versionCheck(fresh.log);
        LaunchServices services = fresh.services();
        // The scripted version check makes the launch stop at the check and keep its continuation
        // in pending.
        services.versionCheck = &versionCheck;
        AppDelegate delegate(std::move(services));
        delegate.applicationDidFinishLaunching();
        settle();
        // The launch must be waiting: pending holds the callback and "version check" is the last
        // effect.
        ASSERT_TRUE(versionCheck.pending);
        EXPECT_EQ(fresh.log.effects.back(), "version check");
        fresh.log.effects.clear();

        // The check is answered after the launch has returned, as a late reply would be.
        versionCheck.pending(c.outcome);
        settle();
        EXPECT_EQ(fresh.log.effects, c.after);
        EXPECT_EQ(fresh.exits, c.exits);
    }
}

TEST_F(AppDelegateTest, AQuitBeforeTheQueuedContinuationRunsLeavesItUndone)
{
    const auto delegate = std::make_unique<AppDelegate>(fake.services());
    delegate->applicationDidFinishLaunching();
    settle();
    fake.log.effects.clear();
    // This only queues the rest of the launch. The terminate that follows before settle() must
    // cancel it, so no notebook refresh or routing appears.
    delegate->continueLaunchAfterVersionCheck();
    delegate->terminate();
    // A second terminate adds nothing: the log holds one "pens disconnected" and one "exit 0", and
    // notifications are closed once.
    delegate->terminate();
    settle();
    EXPECT_THAT(fake.log.effects, ElementsAre("pens disconnected", "exit 0"));
    EXPECT_EQ(fake.alerts->closedNotifications(), 1);
}

TEST_F(AppDelegateTest, AnUnopenableDatabaseShowsTheAlertAndEndsWithStatusOne)
{
    // The database fake fails with this message, which the alert appends to the localized text
    // after a blank line.
    fake.databaseFailure = "file is not a database";
    const auto delegate = launch();
    // Nothing after configuring the database runs: no language, tray, bookmarks or routing.
    EXPECT_THAT(fake.log.effects, ElementsAre("register defaults", "configure database", "exit 1"));
    EXPECT_EQ(fake.alerts->messages(),
              QStringList{shell::localized("Dialog_databaseOpenFailed") + QStringLiteral("\n\nfile is not a database")});
    EXPECT_FALSE(delegate->zorWindowController().isVisible());
    // The quit steps leave an unopened database alone.
    delegate->terminate();
    EXPECT_FALSE(fake.log.contains("pens disconnected"));
}

TEST_F(AppDelegateTest, WithoutATrayTheWindowIsTheProgramAndClosingItQuits)
{
    // launch(false) makes the services report no system tray.
    const auto delegate = launch(false);
    EXPECT_FALSE(delegate->hasTray());
    EXPECT_FALSE(fake.log.contains("tray shown"));
    route(*delegate);
    delegate->makeStatusBarMenu();  // the main view asks for its menu: no tray, nothing to do
    EXPECT_THAT(fake.statusItem->menus, IsEmpty());
    fake.log.effects.clear();

    // Without a tray, closing the window quits at once.
    delegate->zorWindowController().close();
    EXPECT_THAT(fake.log.effects, ElementsAre("pens disconnected", "exit 0"));
    EXPECT_EQ(fake.alerts->closedNotifications(), 1);
}

TEST_F(AppDelegateTest, TheTrayShowsBothMenusAndTheirItemsDoWhatTheySay)
{
    const auto delegate = launch();
    route(*delegate);
    delegate->makeStatusBarMenu();
    // Two menus in the order they were pushed: the login menu from the launch, then the main menu
    // from makeStatusBarMenu.
    ASSERT_EQ(fake.statusItem->menus.size(), 2u);
    // The login menu's quit item is appTerminate, while the main menu's is terminate. The sheet
    // test below shows how the two behave differently.
    EXPECT_EQ(fake.statusItem->menus[0], (shell::StatusMenu{{"StatusBar_Open", shell::StatusMenuAction::openQuorvelWindow},
                                                            {"", shell::StatusMenuAction::separator},
                                                            {"StatusBar_Quit", shell::StatusMenuAction::appTerminate}}));
    EXPECT_EQ(fake.statusItem->menus[1],
              (shell::StatusMenu{{"StatusBar_Open", shell::StatusMenuAction::openQuorvelWindow},
                                 {"", shell::StatusMenuAction::separator},
                                 {"StatusBar_Setting", shell::StatusMenuAction::openSettingWindow},
                                 {"StatusBar_NotebookPages", shell::StatusMenuAction::openNotebookPages},
                                 {"", shell::StatusMenuAction::separator},
                                 {"StatusBar_Quit", shell::StatusMenuAction::terminate}}));

    // The notebook pages open from the tray and from the window's menu.
    fake.log.effects.clear();
    // onAction passes the fake tray's click to the delegate as if the user had chosen the item.
    fake.statusItem->onAction(shell::StatusMenuAction::openNotebookPages);
    auto* windowItem = delegate->zorWindowController().findChild<QAction*>(QStringLiteral("notebookPagesAction"));
    ASSERT_NE(windowItem, nullptr);
    windowItem->trigger();
    EXPECT_THAT(fake.log.effects, ElementsAre("notebook pages", "notebook pages"));

    delegate->zorWindowController().hide();
    // settingPosts counts posts of "openSettingMenu" for as long as observer is in scope.
    int settingPosts = 0;
    platform::ScopedObserver observer(fake.notifications, "openSettingMenu",
                                      [&](const platform::Notification&) { ++settingPosts; });
    fake.statusItem->onAction(shell::StatusMenuAction::openSettingWindow);
    // Choosing settings from the tray both shows the hidden window and posts the notification
    // once.
    EXPECT_TRUE(delegate->zorWindowController().isVisible());
    EXPECT_EQ(settingPosts, 1);

    // With a tray the close button minimises the window (the registered default); the tray brings it back.
    fake.defaults->set("isCancelButtonMinimizeApplication", true);
    delegate->zorWindowController().close();
    EXPECT_TRUE(delegate->zorWindowController().isMinimized());
    EXPECT_THAT(fake.exits, IsEmpty());
    // The tray's open item restores the minimised window as well as showing it.
    fake.statusItem->onAction(shell::StatusMenuAction::openQuorvelWindow);
    EXPECT_TRUE(delegate->zorWindowController().isVisible());
    EXPECT_FALSE(delegate->zorWindowController().isMinimized());

    fake.log.effects.clear();
    // The main menu's quit runs the same quit steps as closing the window without a tray.
    fake.statusItem->onAction(shell::StatusMenuAction::terminate);
    EXPECT_THAT(fake.log.effects, ElementsAre("pens disconnected", "exit 0"));
}

TEST_F(AppDelegateTest, WithATrayClosingTheWindowQuitsWhenTheUserChoseSo)
{
    const auto delegate = launch();
    route(*delegate);
    // With this default false, closing the window quits even though there is a tray.
    fake.defaults->set("isCancelButtonMinimizeApplication", false);
    fake.log.effects.clear();
    delegate->zorWindowController().close();
    EXPECT_THAT(fake.log.effects, ElementsAre("pens disconnected", "exit 0"));
}

TEST_F(AppDelegateTest, OnlyTheLoginMenusQuitEndsTheSheetsFirst)
{
    // One new launch per quit item, so each item gets its own window and sheet.
    for (const auto action : {shell::StatusMenuAction::appTerminate, shell::StatusMenuAction::terminate}) {
        FakeLaunch fresh;
        AppDelegate delegate(fresh.services());
        delegate.applicationDidFinishLaunching();
        settle();
        std::vector<shell::SheetResponse> ended;
        // The sheet is parented to the delegate's window. The slot records each response and logs
        // "sheet ended", so its place among the quit steps can be checked.
        auto* sheet = new shell::Sheet(&delegate.zorWindowController(), QStringLiteral("passwordVC"));
        QObject::connect(sheet, &shell::Sheet::ended, [&](shell::SheetResponse response) {
            ended.push_back(response);
            fresh.log.add("sheet ended");
        });
        sheet->present();
        fresh.log.effects.clear();

        fresh.statusItem->onAction(action);
        settle();
        // appTerminate ends the open sheet with Stop before quitting, while terminate quits
        // without ending it.
        if (action == shell::StatusMenuAction::appTerminate) {
            EXPECT_THAT(ended, ElementsAre(shell::SheetResponse::Stop));
            EXPECT_THAT(fresh.log.effects, ElementsAre("sheet ended", "pens disconnected", "exit 0"));
        } else {
            EXPECT_THAT(ended, IsEmpty());
            EXPECT_THAT(fresh.log.effects, ElementsAre("pens disconnected", "exit 0"));
            // The terminate case left the sheet open, so it is ended here by hand.
            sheet->endSheet(shell::SheetResponse::Cancel);
        }
    }
}

TEST_F(AppDelegateTest, TheTermsGateShowsTheAgreementOrRoutesByTheLastAccount)
{
    const struct {
        std::optional<bool> agreed;
        std::optional<std::string> account;
        // With the agreement absent or false, nothing is routed and the agreement window stays up.
        // Once agreed, an absent, empty or "Guest" account goes to the login, and u1 goes to the
        // main view.
        const char* route;  // nullptr: no routing
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr}, {false, "u1", nullptr},         {true, std::nullopt, "show login"},
        {true, "", "show login"},              {true, "Guest", "show login"}, {true, "u1", "show main"},
    };
    for (const auto& c : cases) {
        FakeLaunch fresh;
        // Registers the view the delegate makes for the agreement window, here a label.
        fresh.views.registerMaker("userAgreementVC", [] { return new QLabel(QStringLiteral("terms")); });
        if (c.agreed)
            fresh.defaults->set("isUserAgreedTermsOfUse", *c.agreed);
        if (c.account)
            fresh.signedIn(*c.account);
        // The user id menu text is read from the userid in this stored JSON in every case, agreed
        // or not, giving "User ID: u-7".
        fresh.defaults->set("userIdFromAgreementServer", std::string(R"({"userid":"u-7"})"));
        AppDelegate delegate(fresh.services());
        delegate.applicationDidFinishLaunching();
        settle();
        const std::string route = c.route ? c.route : "";
        EXPECT_EQ(fresh.log.contains("show login"), route == "show login");
        EXPECT_EQ(fresh.log.contains("show main"), route == "show main");
        // agreementWindow() is set exactly when no route was taken.
        EXPECT_EQ(bool(delegate.agreementWindow()), c.route == nullptr);
        if (!c.route) {
            EXPECT_TRUE(delegate.agreementWindow()->isVisible());
            EXPECT_TRUE(delegate.agreementWindow()->isWindow());
            EXPECT_TRUE(qobject_cast<QLabel*>(delegate.agreementWindow()));
            delete delegate.agreementWindow();
        }
        EXPECT_EQ(delegate.userIdMenuItem()->text(), QStringLiteral("User ID: u-7"));
    }
}

TEST_F(AppDelegateTest, AFirstStartShowsOnlyTheTermsUntilAViewIsInTheWindow)
{
    fake.views.registerMaker("userAgreementVC", [] { return new QLabel(QStringLiteral("terms")); });
    // Lists the visible top-level widgets, so the test can show that exactly one window is on
    // screen.
    const auto shownWindows = [] {
        QWidgetList shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shown.push_back(window);
        return shown;
    };
    const auto delegate = launch();
    ASSERT_TRUE(delegate->agreementWindow());
    EXPECT_EQ(shownWindows(), QWidgetList{delegate->agreementWindow()});

    // Open from the tray and a later start bring the terms forward, not an empty window.
    fake.statusItem->onAction(shell::StatusMenuAction::openQuorvelWindow);
    // An empty request stands for a later start of the program with no link.
    delegate->handleInstanceRequest({});
    EXPECT_EQ(shownWindows(), QWidgetList{delegate->agreementWindow()});

    // Agreed: the window shows with the view the routing puts in it.
    delete delegate->agreementWindow();
    fake.defaults->set("isUserAgreedTermsOfUse", true);
    // Once the terms are agreed, running the gate again routes. The main window appears only after
    // route() gives it content.
    delegate->checkTermsOfUseAgreement();
    EXPECT_TRUE(fake.log.contains("show login"));
    route(*delegate);
    EXPECT_EQ(shownWindows(), QWidgetList{&delegate->zorWindowController()});
}

TEST_F(AppDelegateTest, OnlyAnAccountWhoseLoginEntryCanBeReadStartsInTheMainView)
{
    // signedIn("u1", entryKept) and lastLoginAccount are set separately, so the stored account and
    // the stored login entry can disagree. Only u1 with its entry present in a readable keyring
    // reaches the main view.
    const struct {
        const char* name;
        std::optional<std::string> account;
        bool entryKept;
        bool keyringReadable;
        const char* route;
    } cases[] = {
        {"entry present", "u1", true, true, "show main"},
        {"account stored, entry missing", "u1", false, true, "show login"},
        // The keyring refused the sign-in's write (an older version kept the settings): the store
        // that loads now is the fallback file, without the entry.
        {"keyring refused the write", "u1", false, true, "show login"},
        {"keyring unavailable", "u1", true, false, "show login"},
        {"guest, an older account's entry kept", "Guest", true, true, "show login"},
        {"guest, keyring unavailable", "Guest", false, false, "show login"},
    };
    for (const auto& c : cases) {
        FakeLaunch fresh;
        fresh.defaults->set("isUserAgreedTermsOfUse", true);
        fresh.signedIn("u1", c.entryKept);
        fresh.defaults->set("lastLoginAccount", *c.account);
        // available false makes the credentials store unreadable.
        fresh.credentials->available = c.keyringReadable;
        AppDelegate delegate(fresh.services());
        delegate.applicationDidFinishLaunching();
        settle();
        EXPECT_EQ(fresh.log.effects.back(), c.route) << c.name;
        // Falling back to the login leaves lastLoginAccount as it was.
        EXPECT_EQ(fresh.defaults->stringForKey("lastLoginAccount"), c.account) << c.name;  // nothing is forgotten
    }
}

TEST_F(AppDelegateTest, TheGateWaitsForTheCredentialStore)
{
    // The credential store now finishes loading only when finishLoading is called.
    fake.credentialsAnswerAtOnce = false;
    fake.defaults->set("isUserAgreedTermsOfUse", true);
    const auto delegate = launch();
    // The launch gets as far as the notebook refresh and then waits, because routing needs the
    // credentials.
    EXPECT_TRUE(fake.log.contains("refresh notebooks"));
    EXPECT_FALSE(fake.log.contains("show login"));
    fake.credentials->finishLoading();
    // finishLoading resumes the gate directly, without a turn of the event loop.
    EXPECT_EQ(fake.log.effects.back(), "show login");
}

TEST_F(AppDelegateTest, LinksOfTheSchemeReachTheLoginAfterTheLaunch)
{
    // The first argument is the program name; the second is a link with code abc and state S. The
    // logged "authorize abc S login" carries the code, the state and the link's host.
    const auto delegate = launch(true, {"quorvel", "quorvel://login?code=abc&state=S"});
    ASSERT_TRUE(fake.log.contains("authorize abc S login"));
    // The link is handled only after the credentials are loaded.
    EXPECT_LT(std::find(fake.log.effects.begin(), fake.log.effects.end(), std::string("load credentials")),
              std::find(fake.log.effects.begin(), fake.log.effects.end(), std::string("authorize abc S login")));

    fake.log.effects.clear();
    route(*delegate);
    delegate->zorWindowController().hide();
    // An empty request brings the hidden window back.
    delegate->handleInstanceRequest({});
    EXPECT_TRUE(delegate->zorWindowController().isVisible());
    // These are ignored: a bare scheme, a link whose first code is empty, and a key in the wrong
    // case. None of them logs an authorize.
    for (const char* nothing : {"quorvel://", "quorvel://login?code=&code=z", "quorvel://login?Code=abc"})
        delegate->handleInstanceRequest({InstanceRequest::Kind::open, QString::fromLatin1(nothing)});
    // The order of the query does not matter, and the host is passed through, so host x with state
    // x gives "authorize abc x x".
    delegate->handleInstanceRequest({InstanceRequest::Kind::open, QStringLiteral("quorvel://x?state=x&code=abc")});
    EXPECT_THAT(fake.log.effects, ElementsAre("authorize abc x x"));
}

TEST_F(AppDelegateTest, RequestsOfLaterStartsWaitForTheLaunch)
{
    // There is no settle() between the launch and the request, so the request arrives while launch
    // steps are still queued. It is held until they have run.
    const auto delegate = std::make_unique<AppDelegate>(fake.services());
    delegate->applicationDidFinishLaunching();
    delegate->handleInstanceRequest({InstanceRequest::Kind::open, QStringLiteral("quorvel://login?code=abc&state=S")});
    EXPECT_FALSE(fake.log.contains("authorize abc S login"));
    settle();
    EXPECT_TRUE(fake.log.contains("authorize abc S login"));
}

TEST_F(AppDelegateTest, TheApplicationMenusAboutItemOpensOneAboutWindow)
{
    const auto delegate = launch();
    // Triggered twice to show that the second trigger reuses the window: there is still one
    // aboutViewController child.
    QAction* about = delegate->zorWindowController().findChild<QAction*>(QStringLiteral("aboutAction"));
    ASSERT_TRUE(about);
    about->trigger();
    about->trigger();
    ASSERT_TRUE(delegate->aboutWindow());
    EXPECT_TRUE(delegate->aboutWindow()->isVisible());
    EXPECT_EQ(delegate->zorWindowController().findChildren<QWidget*>(QStringLiteral("aboutViewController")).size(), 1);
    EXPECT_TRUE(delegate->aboutWindow()->findChild<QLabel*>(QStringLiteral("versionTextField"))->text().startsWith(
        QStringLiteral("Version ")));
}
