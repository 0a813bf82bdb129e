#include "app/SystemTrayStatusItem.h"

#include "fakes/TestApplication.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorvel;
using ::testing::ElementsAre;

TEST(StatusMenuWidget, ItemsFollowTheModelReportTheirActionAndRetitleOnALanguageChange)
{
    test::guiApplication();
    QString language = QStringLiteral("en");
    std::vector<shell::StatusMenuAction> chosen;
    app::StatusMenuWidget menu(
        shell::mainStatusMenu(), [&](const char* key) { return language + QLatin1Char(':') + QLatin1String(key); },
        [&](shell::StatusMenuAction action) { chosen.push_back(action); });

    QStringList titles;
    for (const QAction* action : menu.actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"en:StatusBar_Open", "-", "en:StatusBar_Setting", "-", "en:StatusBar_Quit"}));

    menu.findChild<QAction*>(QStringLiteral("StatusBar_Quit"))->trigger();
    menu.findChild<QAction*>(QStringLiteral("StatusBar_Setting"))->trigger();
    EXPECT_THAT(chosen, ElementsAre(shell::StatusMenuAction::terminate, shell::StatusMenuAction::openSettingWindow));

    language = QStringLiteral("ko");
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&menu, &change);
    EXPECT_EQ(menu.findChild<QAction*>(QStringLiteral("StatusBar_Open"))->text(), QStringLiteral("ko:StatusBar_Open"));
}
