/*
 * Tests how ZorWindowController swaps its content and handles the close button. setContent puts a
 * widget in as the central widget and hands the previous one to deleteLater, so the old page
 * survives until the event loop turns. Null content still leaves an empty central page. The close
 * test runs one window per close rule, then checks that showAndActivate brings it back from every
 * resulting state.
 */
#include "shell/window/ZorWindowController.h"

#include "fakes/RunEventsUntil.h"
#include "gallery/WidgetTests.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace quorvel;
using shell::ZorWindowController;

namespace {
// Whether the widget goes once the event loop turns (deleteLater() waits for that).
bool deletedLater(const QPointer<QLabel>& widget)
{
    return fakes::runEventsUntil(
        [&] {
            // Deferred deletions are delivered explicitly on each check; the QPointer turns null
            // once the label is destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return widget.isNull();
        });
}
} // namespace

TEST(ZorWindowController, SwappedContentReplacesTheOldWhichGoesOnTheNextTurn)
{
    test::widgetApplication();
    ZorWindowController window;
    window.show();
    QPointer<QLabel> first = new QLabel(QStringLiteral("login"));
    window.setContent(first);
    EXPECT_EQ(window.content(), first);
    EXPECT_EQ(window.centralWidget(), first);

    QPointer<QLabel> second = new QLabel(QStringLiteral("main"));
    window.setContent(second);
    EXPECT_EQ(window.content(), second);
    EXPECT_TRUE(first);  // still alive for whoever is on the stack
    EXPECT_TRUE(deletedLater(first));

    window.setContent(nullptr);
    EXPECT_EQ(window.content(), nullptr);
    EXPECT_TRUE(window.centralWidget());  // an empty page, never a missing one
    EXPECT_TRUE(deletedLater(second));
}

TEST(ZorWindowController, TheCloseButtonFollowsTheOneRule)
{
    test::widgetApplication();
    // A missing rule means none is set; with quit the window stays visible and quitting is left to
    // the handler, called once.
    const struct {
        std::optional<ZorWindowController::CloseAction> rule;
        bool visibleAfter;
        bool minimizedAfter;
        int quits;
    } cases[] = {
        {std::nullopt, false, false, 0},
        {ZorWindowController::CloseAction::close, false, false, 0},
        {ZorWindowController::CloseAction::minimize, true, true, 0},
        {ZorWindowController::CloseAction::quit, true, false, 1},
    };
    for (const auto& c : cases) {
        ZorWindowController window;
        int quits = 0;
        if (c.rule)
            window.setCloseRule([&] { return *c.rule; });
        window.setQuitHandler([&] { ++quits; });
        window.show();
        window.close();
        EXPECT_EQ(window.isVisible(), c.visibleAfter);
        EXPECT_EQ(window.isMinimized(), c.minimizedAfter);
        EXPECT_EQ(quits, c.quits);

        // Whether hidden, minimized or still shown, the window ends visible and not minimized.
        window.showAndActivate();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
    }
}
