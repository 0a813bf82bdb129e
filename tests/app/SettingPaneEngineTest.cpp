// The settings pane over the real synchronisation engine: what a run stores is what the pane shows.
#include "SettingPaneFixture.h"

#include "fakes/RecordingSyncSteps.h"
#include "fakes/RunEventsUntil.h"
#include "platform/Clock.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "sync/SyncErrorText.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::app::testing::SettingPaneFixture;
using quorvel::app::testing::textOf;

namespace {

// Builds a UTC timestamp in milliseconds since the epoch; utc(2024, 12, 30, 9, 5) is the clock's
// start, which the pane shows as "Dec 30, 2024 09:05 AM".
platform::Timestamp utc(int year, int month, int day, int hour, int minute)
{
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return platform::Timestamp(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

} // namespace

TEST(SettingPaneWithEngine, ShowsRunningThenFinishedWithTheClocksDateThenAnErrorWithItsReason)
{
    SettingPaneFixture f;
    // The pane reads the settings where the engine keeps its state.
    const std::shared_ptr<platform::UserDefaults> defaults(std::shared_ptr<void>{}, &f.defaults);
    f.defaults.set("isAutoSynchronizeOn", false);
    f.defaults.set("supportingAppLanguage", std::int64_t{1});  // English
    // The error text is read from what the engine stored, not from the fixture's fixed default.
    f.errorReason = [&f] { return sync::getInkServerSyncErrorReason(f.defaults); };
    platform::ManualScheduler clock(utc(2024, 12, 30, 9, 5));
    QNetworkAccessManager network;
    const auto configuration = platform::ServiceConfiguration::withOverrides("{}");
    // The step factory sets this when a run is made, so it stays null until the first click and
    // then points at the latest run's steps.
    fakes::RecordingSyncSteps* steps = nullptr;
    auto engine = std::make_unique<sync::SynchronizeURLSessionTaskHelper>(sync::SynchronizeURLSessionTaskHelper::Services{
        network, configuration, clock, clock, f.notifications, defaults,
        account::GoogleLoginDataFunction(defaults, shell::CredentialStore::makeInMemory()), [] {},
        [&steps](sync::SyncStepServices services) {
            auto made = std::make_unique<fakes::RecordingSyncSteps>(services.defaults);
            steps = made.get();
            return made;
        }});
    // This is set before show so that services() hands the real engine to the pane.
    f.synchronizerInUse = engine.get();
    f.show();
    const auto shows = [&f](const char* field, const QString& text) {
        return fakes::runEventsUntil([&] { return textOf(f, field) == text; });
    };

    // The run stops at the "page" step, which leaves the state on running long enough to be seen.
    steps->holdAt = "page";
    f.outlet<QPushButton>("synchronizeNowButton")->click();
    EXPECT_TRUE(shows("synchronizeStateTextField", QStringLiteral("Synchronising…")));

    // Finishing the held step ends the run; the date shown is the clock's start, because the clock
    // has not yet moved.
    steps->run->strokePageHandled(false, std::nullopt);
    EXPECT_TRUE(shows("synchronizeStateTextField", QStringLiteral("Last synchronised : Dec 30, 2024 09:05 AM")));
    EXPECT_TRUE(textOf(f, "synchronizeErrorTextField").isEmpty());

    clock.advance(std::chrono::hours(1));
    steps->holdAt = "list Upload";
    f.outlet<QPushButton>("synchronizeNowButton")->click();
    ASSERT_TRUE(fakes::runEventsUntil([&] { return steps->calls.back() == "list Upload"; }));
    // The refused token is reported on the upload-list request before the step fails, and that is
    // what selects the sign-in-expired reason.
    steps->run->context(sync::RequestKind::fileListForUpload).report(sync::SyncError::refreshTokenExpiredError);
    steps->run->stepFailed();
    EXPECT_TRUE(shows("synchronizeErrorTextField", QStringLiteral("Your sign-in has expired. Please sign in again.")));
    EXPECT_TRUE(textOf(f, "synchronizeStateTextField").isEmpty());
    // A refused sign-in is mended only by a new one: the pane offers that instead of another try.
    auto* signInAgain = f.outlet<QPushButton>("signInAgainButton");
    EXPECT_TRUE(signInAgain->isVisible());
    EXPECT_EQ(signInAgain->text(), QStringLiteral("Sign in again"));
    EXPECT_FALSE(f.outlet<QPushButton>("synchronizeNowButton")->isVisible());
    signInAgain->click();
    EXPECT_EQ(f.signInAgainRequests, 1);
    // Sign-out forgets it: the next account's pane offers sync-now again.
    engine->cancelSynchronize();
    EXPECT_TRUE(shows("synchronizeErrorTextField", QString()));
    EXPECT_FALSE(signInAgain->isVisible());

    engine.reset();
}
