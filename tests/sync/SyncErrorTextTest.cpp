/*
 * Checks the localized texts behind the sync error keys in English and Korean. Every key must have
 * a translation that differs from the key itself, and the two format keys must carry exactly one
 * placeholder. The failure kept by the error handler must read back in the current language with
 * its code filled in. The parameterized tests run once per language code through a LanguageScope
 * member; a separate test compares the two languages key by key.
 */
#include "sync/SyncErrorText.h"
#include "sync/core/SyncErrorSink.h"

#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

namespace quorvel::sync {
namespace {

// Both the placeholder test and the language comparison walk this list. Only the keys ending in
// "_errorCode" or "RetryCount" are treated as formats.
constexpr const char* kKeys[] = {
    "Error_InkServer_loginInfoNotFound",     "Error_InkServer_decodingError",
    "Error_InkServer_refreshToken_expired",  "Error_InkServer_networkOffline",
    "Error_InkServer_cannotConnectToServer", "Error_InkServer_connectionTimeOut",
    "Error_InkServer_undefined_errorCode",   "Error_InkServer_synchronize_Fail_exceededRetryCount",
    "Fail_Handle_Create",                    "Fail_Stroke_Download",
    "Fail_Stroke_Upload",                    "Fail_DataPointer_Update",
    "Fail_AudioFile_Download",               "Fail_AudioFile_Upload",
    "Fail_Metadata_Update",
};

// Counts matches, including overlapping ones, because each search restarts one character past the
// previous hit. For example, count("a%%b", "%") is 2, so a doubled percent sign fails the
// one-placeholder check.
std::size_t count(const std::string& text, std::string_view part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class SyncErrorTextTest : public ::testing::TestWithParam<const char*> {
protected:
    // Keeps the failure through the real handler, then reads the reason back from the same
    // defaults. Each call overwrites the previous failure.
    std::string reasonFor(SyncError type, std::int64_t code, std::string reason = {})
    {
        inkServerSyncErrorHandler(type, code, std::move(reason), defaults_, clock_, notifications_);
        return getInkServerSyncErrorReason(defaults_);
    }

    // This member is declared first, so the language is switched before the other members are
    // built and stays set for the whole test.
    const quorvel::test::LanguageScope language_{GetParam()};
    platform::InMemoryUserDefaults defaults_;
    const platform::SystemClock clock_;
    platform::NotificationCenter notifications_;
};

TEST_P(SyncErrorTextTest, EveryKeyHasItsOwnTextWithOnePlaceholderInFormats)
{
    for (const char* key : kKeys) {
        const std::string text = shell::localizedText(key);
        EXPECT_NE(text, key);
        const bool format = std::string_view(key).ends_with("_errorCode") || std::string_view(key).ends_with("RetryCount");
        EXPECT_EQ(count(text, "%"), format ? 1u : 0u) << key;
    }
}

TEST_P(SyncErrorTextTest, TheKeptFailureReadsInTheInterfaceLanguage)
{
    // With nothing kept yet, the reason is the same English "Undefined Error" in both languages.
    EXPECT_EQ(getInkServerSyncErrorReason(defaults_), "Undefined Error");

    const std::string offline = reasonFor(SyncError::nsError, -1009);
    const std::string noServer = reasonFor(SyncError::nsError, -1004);
    const std::string timedOut = reasonFor(SyncError::nsError, -1001);
    EXPECT_EQ(offline, shell::localizedText("Error_InkServer_networkOffline"));
    EXPECT_EQ(noServer, shell::localizedText("Error_InkServer_cannotConnectToServer"));
    EXPECT_EQ(timedOut, shell::localizedText("Error_InkServer_connectionTimeOut"));

    // Codes without a key of their own, such as HTTP status 500 and -1 or nsError -1003, use the
    // format text. The number must appear and no % may remain.
    const std::string status = reasonFor(SyncError::httpResponseError, 500);
    EXPECT_NE(status.find("500"), std::string::npos) << status;
    EXPECT_EQ(status.find('%'), std::string::npos) << status;
    EXPECT_NE(reasonFor(SyncError::httpResponseError, -1).find("-1"), std::string::npos);
    EXPECT_NE(reasonFor(SyncError::nsError, -1003).find("-1003"), std::string::npos);

    // A dataError reason that is a known key comes back translated, with the raw key hidden. An
    // unknown reason falls back to the undefined text and is not shown.
    const std::string upload = reasonFor(SyncError::dataError, 0, "Fail_Stroke_Upload");
    EXPECT_NE(upload.find(shell::localizedText("Fail_Stroke_Upload")), std::string::npos) << upload;
    EXPECT_EQ(upload.find("Fail_"), std::string::npos) << upload;
    const std::string bogus = reasonFor(SyncError::dataError, 0, "bogus");
    EXPECT_NE(bogus.find("Undefined"), std::string::npos) << bogus;
    EXPECT_EQ(bogus.find("bogus"), std::string::npos) << bogus;
}

INSTANTIATE_TEST_SUITE_P(Languages, SyncErrorTextTest, ::testing::Values("en", "ko"));

// Within each pass, the Korean scope is built after the English one and ends first. The first
// lookup therefore reads English and the second reads Korean.
TEST(SyncErrorTextLanguages, EnglishAndKoreanDiffer)
{
    for (const char* key : kKeys) {
        const quorvel::test::LanguageScope englishTable("en");
        const std::string english = shell::localizedText(key);
        const quorvel::test::LanguageScope koreanTable("ko");
        EXPECT_NE(shell::localizedText(key), english) << key;
    }
}

} // namespace
} // namespace quorvel::sync
