/*
 * Checks the mapping between stored raw language values, the two languages and their codes, and
 * how chooseLaunchLanguage picks and stores a language on the first launch and reads the stored
 * choice on later ones.
 */
#include "shell/AppLanguage.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace quorvel;
using shell::AppLanguageEnum;

TEST(AppLanguage, RawValuesAndCodes)
{
    // Only 0 and 1 map to languages; every other raw value, negative ones included, gives no
    // language.
    EXPECT_EQ(shell::appLanguageFromRaw(0), AppLanguageEnum::Korean);
    EXPECT_EQ(shell::appLanguageFromRaw(1), AppLanguageEnum::English);
    EXPECT_EQ(shell::appLanguageFromRaw(2), std::nullopt);
    EXPECT_EQ(shell::appLanguageFromRaw(-1), std::nullopt);
    EXPECT_EQ(shell::languageCode(AppLanguageEnum::Korean), "ko");
    EXPECT_EQ(shell::languageCode(AppLanguageEnum::English), "en");
}

// A fresh store counts as a first launch; the choice is then stored as 0 or 1, and
// defaultLanguageDefined is set.
TEST(AppLanguage, FirstLaunchStoresKoreanOnlyForExactlyKoKRFirst)
{
    const struct {
        QStringList uiLanguages;
        std::int64_t stored;
        const char* code;
    } cases[] = {
        {{"ko-KR", "en-US"}, 0, "ko"},
        {{"ko"}, 1, "en"},
        {{"ko-US"}, 1, "en"},
        {{"ko-kr"}, 1, "en"},
        {{"en-US", "ko-KR"}, 1, "en"},
        {{}, 1, "en"},
    };
    for (const auto& c : cases) {
        platform::InMemoryUserDefaults defaults;
        EXPECT_EQ(shell::chooseLaunchLanguage(defaults, c.uiLanguages), c.code) << c.uiLanguages.join(',').toStdString();
        EXPECT_EQ(platform::valueAs<std::int64_t>(defaults.value("supportingAppLanguage")), c.stored);
        EXPECT_TRUE(defaults.boolForKey("defaultLanguageDefined"));
    }
}

// Once defaultLanguageDefined is set, the stored value decides and the system languages are
// ignored.
TEST(AppLanguage, LaterLaunchesKeepTheStoredChoiceAndOnlyOneMeansEnglish)
{
    const struct {
        platform::Value stored;
        const char* code;
    } cases[] = {
        {std::int64_t{1}, "en"},
        {std::int64_t{0}, "ko"},
        {std::int64_t{5}, "ko"},
        {std::string("1"), "ko"},
        {std::monostate{}, "ko"},
    };
    for (const auto& c : cases) {
        platform::InMemoryUserDefaults defaults;
        defaults.set("defaultLanguageDefined", true);
        if (!std::holds_alternative<std::monostate>(c.stored))
            defaults.set("supportingAppLanguage", c.stored);
        // The system now prefers Korean: the stored choice still holds.
        EXPECT_EQ(shell::chooseLaunchLanguage(defaults, {"ko-KR"}), c.code);
    }
}
