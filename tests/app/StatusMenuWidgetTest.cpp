/*
 * The tray's status menu widget builds one QAction for each entry of a shell menu model, with
 * separators in place. It reports a triggered entry to its callback as a StatusMenuAction. It
 * retitles its actions when the language changes, even with no window owning the menu.
 * LanguageScope sets the language for its own lifetime.
 */
#include "app/SystemTrayStatusItem.h"

#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <QAction>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorvel;
using ::testing::ElementsAre;

TEST(StatusMenuWidget, ItemsFollowTheModelReportTheirActionAndRetitleOnALanguageChange)
{
    const test::LanguageScope english("en");
    std::vector<shell::StatusMenuAction> chosen;
    app::StatusMenuWidget menu(shell::mainStatusMenu(),
                               [&](shell::StatusMenuAction action) { chosen.push_back(action); });

    QStringList titles;
    for (const QAction* action : menu.actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // Separators are written as "-" so the model's order and grouping are checked together with
    // the titles.
    EXPECT_EQ(titles, (QStringList{"Open Quorvel", "-", "Settings", "Notebook pages", "-", "Quit Quorvel"}));

    menu.findChild<QAction*>(QStringLiteral("StatusBar_Quit"))->trigger();
    menu.findChild<QAction*>(QStringLiteral("StatusBar_Setting"))->trigger();
    EXPECT_THAT(chosen, ElementsAre(shell::StatusMenuAction::terminate, shell::StatusMenuAction::openSettingWindow));

    // Switching the language retitles a menu that no window owns.
    const test::LanguageScope korean("ko");
    // The retitle may arrive through the event loop, so the test waits for it instead of reading
    // once.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return menu.findChild<QAction*>(QStringLiteral("StatusBar_Open"))->text() == QStringLiteral("Quorvel 열기"); }));
}

// The downloading menu has a disabled line naming the download, a separator, and an enabled quit
// that reports terminate.
TEST(StatusMenuWidget, TheDownloadMenuTellsWhatHappensAndOffersOnlyQuit)
{
    const test::LanguageScope english("en");
    std::vector<shell::StatusMenuAction> chosen;
    app::StatusMenuWidget menu(shell::downloadingStatusMenu(),
                               [&](shell::StatusMenuAction action) { chosen.push_back(action); });
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), shell::localized("Dialog_DownloadingNewVersion"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isEnabled());
    actions[2]->trigger();
    EXPECT_THAT(chosen, ElementsAre(shell::StatusMenuAction::terminate));
}
