#include "platform/SettingsUserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace quorvel::platform;

TEST(SettingsUserDefaults, EveryValueKindSurvivesARestartWithItsType)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    const Timestamp when{std::chrono::milliseconds(1'700'000'000'123)};
    const std::vector<Value> values{true, false, std::int64_t{-7}, 2.55, std::string("true"), std::string(),
                                    when, std::vector<std::uint8_t>{0, 0xC0, 0xFF}, TextDictionary{},
                                    TextDictionary{{"Guest", "Guest"}, {"GoogleLogin", "{\"email\": \"é=\\n\"}"}}};
    {
        SettingsUserDefaults defaults(file);
        for (std::size_t i = 0; i < values.size(); ++i)
            defaults.set("key" + std::to_string(i), values[i]);
        defaults.synchronize();
    }
    SettingsUserDefaults reopened(file);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(reopened.value("key" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(reopened.value("absent"), Value{});
}

TEST(SettingsUserDefaults, ADictionaryHoldingOtherThanTextsIsNoDictionary)
{
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:{\"Guest\":1}")), Value{});
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:[\"Guest\"]")), Value{});
    const Value guest = TextDictionary{{"Guest", "Guest"}};
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:{\"Guest\":\"Guest\"}")), guest);
}
