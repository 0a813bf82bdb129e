// The main view with the management panel that the program's view factory makes, on the database in a
// temp file, the scripted radio, virtual time and scripted alerts: the panel's commands reach the
// main view's coordinator, and its answers reach the panel.
#include "app/MainViewFixture.h"
#include "app/StorePenRecords.h"
#include "fakes/DefaultDatabaseScope.h"
#include "pen/hub/PenProfileHelper.h"
#include "shell/window/StoryboardFactory.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/StoreTestSupport.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/management/PenManagementViews.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

class ManagementEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(store::configureDatabase(folder.path() / "default.realm", databaseDefaults));
        store::addMyPen("u1", "0000000000c1", "Desk pen", false, "");
        f.penRecords = &records;
        views::registerPenManagementViews(
            f.views,
            {f.notifications, f.defaults, f.scheduler, *f.hub, *profiles, *f.central, *f.credentials, *f.alerts});
        f.show();
    }
    void TearDown() override
    {
        f.view->removeTimers();
    }

    views::ManagementSplitViewController* panel()
    {
        return qobject_cast<views::ManagementSplitViewController*>(f.view->rightPanel().panel());
    }
    QPushButton* button(const char* name, int row = 0)
    {
        QWidget* within = row < 0 ? static_cast<QWidget*>(panel()) : panel()->cellAt(row);
        return within ? within->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }

    store::test::TempDir folder;
    fakes::DefaultDatabaseScope databaseScope;
    // The database's own settings: where its writers find the signed-in account.
    const std::shared_ptr<platform::UserDefaults> databaseDefaults = std::make_shared<platform::InMemoryUserDefaults>();
    app::StorePenRecords records;
    std::shared_ptr<pen::PenProfileHelper> profiles = std::make_shared<pen::PenProfileHelper>();
    app::testing::MainViewFixture f;
};

} // namespace

TEST_F(ManagementEndToEnd, ConnectShowsTheAttemptUntilItFailsAndDeregisterRemovesThePen)
{
    ASSERT_TRUE(panel());
    EXPECT_EQ(f.view->rightPanel().kind(), "managementSVC");
    ASSERT_EQ(panel()->rows().size(), 1u);

    button("connectPenButton")->click();
    ASSERT_TRUE(test::processEventsUntil([&] {
        return button("connectPenButton")->text() == QLatin1String("Quorvel_Button_connecting") &&
               !button("deviceSearchButton", -1)->isEnabled();
    }));
    EXPECT_FALSE(button("connectPenButton")->isEnabled());

    // No pen answers within ten seconds: the attempt ends and the pen can be tried again.
    f.scheduler.advance(10s);
    ASSERT_TRUE(test::processEventsUntil([&] {
        return button("connectPenButton")->isEnabled() && button("deviceSearchButton", -1)->isEnabled();
    }));
    EXPECT_EQ(button("connectPenButton")->text(), QLatin1String("Quorvel_Button_connect"));
    EXPECT_TRUE(f.alerts->messages().contains(QStringLiteral("Dialog_connectionFail")));

    f.alerts->answerNext(true);
    button("deregisterPenButton")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return panel()->rows().empty(); }));
    EXPECT_FALSE(store::isPenExist("0000000000c1", "u1"));
    EXPECT_FALSE(panel()->findChild<QWidget*>(QStringLiteral("noPenBox"))->isHidden());
}
