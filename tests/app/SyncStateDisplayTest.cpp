/*
 * Checks how SyncStateDisplay turns the stored synchronisation values into a state line and an
 * error line, and how it writes a date. Each case fills an InMemoryUserDefaults with only the keys
 * it names, builds a fresh display and compares both texts. The display always reads in UTC here,
 * so the expected times follow from the UTC timestamps alone. Its user locale and interface
 * language decide how a date is worded.
 */
#include "app/SyncStateDisplay.h"

#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace quorvel;
using app::SyncStateDisplay;
using platform::Timestamp;

namespace {

// Reads the calendar time as UTC and keeps it as milliseconds since the epoch, so the expected
// texts do not depend on the machine's own time zone.
Timestamp utc(int year, int month, int day, int hour, int minute)
{
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return Timestamp(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

// The Korean user locale is the default, the zone is fixed to UTC, and the error callback returns
// one fixed message, which the "error" row expects as its error text.
SyncStateDisplay display(QLocale user = QLocale(QLocale::Korean, QLocale::SouthKorea))
{
    return SyncStateDisplay(std::move(user), QTimeZone::utc(), [] { return std::string("The login has expired."); });
}

// In UTC this reads 09:05 AM on Dec 30, 2024, and kFailure reads 09:40 PM on Jan 02, 2025. These
// are the strings the table expects.
const Timestamp kSuccess = utc(2024, 12, 30, 9, 5);
const Timestamp kFailure = utc(2025, 1, 2, 21, 40);

} // namespace

// An absent optional means that key is never written, so each row tests a missing key, not an
// empty one.
TEST(SyncStateDisplay, StatesAndDatesGiveTheTextsOfTheTable)
{
    // The expected state texts are the English ones, so the interface language is held at "en"
    // while the table runs.
    const test::LanguageScope english("en");
    struct Case {
        const char* name;
        std::optional<platform::Value> state;
        std::optional<platform::Value> success;
        std::optional<platform::Value> failure;
        const char* stateText;
        const char* errorText;
    };
    // A text stored under the date keys shows that a value of the wrong type is treated like no
    // date at all.
    const std::string text = "yesterday";
    // A finished state with no success date prints the bare label and never falls back on the
    // failure date. A state that is unknown, or is not text, reads like "none". An error empties
    // the state line and takes the callback's message.
    const Case cases[] = {
        {"running", std::string("running"), kSuccess, kFailure, "Synchronising…", ""},
        {"finished with its date", std::string("finished"), kSuccess, {}, "Last synchronised : Dec 30, 2024 09:05 AM", ""},
        {"finished without a date: no made-up time", std::string("finished"), {}, kFailure, "Last synchronised", ""},
        {"error", std::string("error"), kSuccess, kFailure, "", "The login has expired."},
        {"none with a success date", std::string("none"), kSuccess, kFailure, "Last synchronised : Dec 30, 2024 09:05 AM", ""},
        {"none with only a failure date", std::string("none"), {}, kFailure, "Last attempt failed : Jan 02, 2025 09:40 PM", ""},
        {"none with neither", std::string("none"), {}, {}, "Not synchronised yet", ""},
        {"no state at all", {}, {}, {}, "Not synchronised yet", ""},
        {"an unknown state", std::string("bogus"), kSuccess, {}, "Last synchronised : Dec 30, 2024 09:05 AM", ""},
        {"a state that is no text", std::int64_t{3}, {}, {}, "Not synchronised yet", ""},
        {"a text under the date keys counts as no date", std::string("none"), text, text, "Not synchronised yet", ""},
    };
    for (const Case& c : cases) {
        platform::InMemoryUserDefaults defaults;
        // Only the integer 1 under this key gives English dates, as the last test shows. Without
        // it, every date in the table would be written in Korean.
        defaults.set("supportingAppLanguage", std::int64_t{1});
        if (c.state)
            defaults.set("inkServerSynchronizeState", *c.state);
        if (c.success)
            defaults.set("lastSynchronizedDate_Success", *c.success);
        if (c.failure)
            defaults.set("lastSynchronizedDate_Fail", *c.failure);
        // A new display is made for every row, so nothing carries over from one case to the next.
        const SyncStateDisplay::Texts texts = display().texts(defaults);
        EXPECT_EQ(texts.state, QString::fromUtf8(c.stateText)) << c.name;
        EXPECT_EQ(texts.error, QString::fromUtf8(c.errorText)) << c.name;
    }
}

// dateText takes the language as an argument, so these checks need neither defaults nor a language
// scope.
TEST(SyncStateDisplay, DatesReadInTheInterfaceLanguageWithTheCalendarYear)
{
    const SyncStateDisplay korean = display();
    EXPECT_EQ(korean.dateText(kSuccess, shell::AppLanguageEnum::English), QStringLiteral("Dec 30, 2024 09:05 AM"));
    EXPECT_EQ(korean.dateText(kSuccess, shell::AppLanguageEnum::Korean), QStringLiteral("2024년 12월 30일 오전 9:05"));
    // 30 December 2024 lies in the first week of 2025: a week-based year would read 2025.
    EXPECT_EQ(korean.dateText(utc(2024, 12, 30, 23, 59), shell::AppLanguageEnum::Korean),
              QStringLiteral("2024년 12월 30일 오후 11:59"));
    // Midnight reads as 12:00 AM, and the day is zero-padded to two digits.
    EXPECT_EQ(korean.dateText(utc(2021, 1, 1, 0, 0), shell::AppLanguageEnum::English), QStringLiteral("Jan 01, 2021 12:00 AM"));
    // English dates do not depend on the user's locale; Korean ones take its day-period texts.
    const SyncStateDisplay german = display(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.dateText(kSuccess, shell::AppLanguageEnum::English), QStringLiteral("Dec 30, 2024 09:05 AM"));
    // In another time zone the same moment reads its local time.
    const SyncStateDisplay seoul(QLocale(QLocale::Korean, QLocale::SouthKorea), QTimeZone("Asia/Seoul"), [] { return std::string(); });
    EXPECT_EQ(seoul.dateText(kSuccess, shell::AppLanguageEnum::Korean), QStringLiteral("2024년 12월 30일 오후 6:05"));
}

// The state label stays English under the "en" scope, but the date inside it is English only for
// the integer 1. The values 0 and 7, the text "en" and a missing key all give the Korean date.
TEST(SyncStateDisplay, AnyStoredLanguageButEnglishDatesInKorean)
{
    const test::LanguageScope english("en");
    for (const auto& [language, expected] : std::vector<std::pair<std::optional<platform::Value>, const char*>>{
             {std::int64_t{1}, "Last synchronised : Dec 30, 2024 09:05 AM"},
             {std::int64_t{0}, "Last synchronised : 2024년 12월 30일 오전 9:05"},
             {std::int64_t{7}, "Last synchronised : 2024년 12월 30일 오전 9:05"},
             {std::string("en"), "Last synchronised : 2024년 12월 30일 오전 9:05"},
             {std::nullopt, "Last synchronised : 2024년 12월 30일 오전 9:05"}}) {
        // A fresh store per row, so a missing language really means the key was never set.
        platform::InMemoryUserDefaults defaults;
        if (language)
            defaults.set("supportingAppLanguage", *language);
        defaults.set("inkServerSynchronizeState", std::string("finished"));
        defaults.set("lastSynchronizedDate_Success", kSuccess);
        EXPECT_EQ(display().texts(defaults).state, QString::fromUtf8(expected));
    }
}
