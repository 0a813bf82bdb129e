/*
 * Checks that a failure kept by the sync error handler survives a restart. The failure is written
 * into settings-file defaults; a second SettingsUserDefaults on the same file then reads it back
 * as JSON bytes, as the "error" state and as the fail date. The reason text is then built from
 * those reloaded values.
 */
#include "sync/core/SyncErrorSink.h"

#include "platform/NotificationCenter.h"
#include "platform/SettingsUserDefaults.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace quorvel::sync {
namespace {

using namespace std::chrono_literals;

// The program's own settings file keeps the failure as bytes and finds it again after a restart.
TEST(SyncErrorSettings, TheFailureIsWrittenThroughAndReadsBackAfterARestart)
{
    store::test::TempDir folder;
    const QString file = QString::fromStdString((folder.path() / "settings.ini").string());
    // A manual clock fixed at one instant lets the stored fail date be compared exactly.
    platform::ManualScheduler clock{platform::Timestamp(1700000000000ms)};
    platform::SettingsUserDefaults defaults(file);
    platform::NotificationCenter notifications;
    inkServerSyncErrorHandler(SyncError::httpResponseError, 503, "", defaults, clock, notifications);

    auto restarted = std::make_shared<platform::SettingsUserDefaults>(file);
    const auto bytes = platform::valueAs<std::vector<std::uint8_t>>(restarted->value("inkServerSynchronize_FailReaseon"));
    ASSERT_TRUE(bytes);
    // Both sides are parsed before comparison, so key order and spacing in the stored JSON do not
    // matter.
    EXPECT_EQ(json::parse(*bytes), json::parse(R"({"errorType":"httpResponseError","errorCode":503,"errorReason":""})"));
    EXPECT_EQ(restarted->stringForKey("inkServerSynchronizeState"), "error");
    EXPECT_EQ(restarted->dateForKey("lastSynchronizedDate_Fail"), clock.now());

    // The lookup returns the key followed by " %d". The result therefore shows both that the
    // undefined-code key was chosen for HTTP 503 and that 503 replaced the placeholder.
    EXPECT_EQ(getInkServerSyncErrorReason(*restarted, [](std::string_view key) { return std::string(key) + " %d"; }),
              "Error_InkServer_undefined_errorCode 503");
}

} // namespace
} // namespace quorvel::sync
