#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

TEST(UserDefaults, StoredValuesWinOverRegisteredDefaults)
{
    InMemoryUserDefaults defaults;
    defaults.registerDefaults({{"isBattryLevelNotiOn", true}});
    EXPECT_TRUE(defaults.boolForKey("isBattryLevelNotiOn"));
    defaults.set("isBattryLevelNotiOn", false);
    EXPECT_FALSE(defaults.boolForKey("isBattryLevelNotiOn"));
    defaults.remove("isBattryLevelNotiOn");
    EXPECT_TRUE(defaults.boolForKey("isBattryLevelNotiOn"));
}

TEST(UserDefaults, TypedReadersAnswerNothingForAbsentOrMistypedValues)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.boolForKey("isBGMOn"));
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), std::nullopt);
    defaults.set("lastLoginAccount", std::int64_t{3});
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), std::nullopt);
    defaults.set("lastLoginAccount", std::string("o'brien@example.com"));
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), "o'brien@example.com");
    const Timestamp when{std::chrono::milliseconds(1'700'000'000'123)};
    defaults.set("noteDataLastUpdatedDate", when);
    EXPECT_EQ(defaults.dateForKey("noteDataLastUpdatedDate"), when);
}
