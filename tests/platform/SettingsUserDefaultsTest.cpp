/*
 * Checks that SettingsUserDefaults writes its values to a settings file and reads them back with
 * their kinds after a reopen. It also checks that decode accepts a dictionary only when every
 * value is a text, and that a save with nothing changed leaves the file untouched. Values are
 * stored with set, written with synchronize, and read from a fresh instance on the same path.
 */
#include "platform/SettingsUserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace quorvel::platform;

TEST(SettingsUserDefaults, EveryValueKindSurvivesARestartWithItsType)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    const Timestamp when{std::chrono::milliseconds(1'700'000'000'123)};
    // The list holds texts that read like other kinds ("true"), an empty text, bytes including
    // 0x00 and 0xFF, an empty dictionary, and a dictionary whose text holds quotes, an accented
    // letter and an escaped newline. Each must come back equal and of the same kind, not re-read
    // as a bool or an empty value.
    const std::vector<Value> values{true, false, std::int64_t{-7}, 2.55, std::string("true"), std::string(),
                                    when, std::vector<std::uint8_t>{0, 0xC0, 0xFF}, TextDictionary{},
                                    TextDictionary{{"Guest", "Guest"}, {"GoogleLogin", "{\"email\": \"é=\\n\"}"}}};
    {
        // The writer lives in its own block, so it is gone before the file is reopened and only
        // what synchronize saved can be read back.
        SettingsUserDefaults defaults(file);
        for (std::size_t i = 0; i < values.size(); ++i)
            defaults.set("key" + std::to_string(i), values[i]);
        defaults.synchronize();
    }
    SettingsUserDefaults reopened(file);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(reopened.value("key" + std::to_string(i)), values[i]) << i;
    // A key that was never set reads as an empty Value, not as an error.
    EXPECT_EQ(reopened.value("absent"), Value{});
}

TEST(SettingsUserDefaults, ADictionaryHoldingOtherThanTextsIsNoDictionary)
{
    // An "m:" text decodes as a dictionary only if it is a JSON object with text values: a number
    // value or an array gives an empty Value.
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:{\"Guest\":1}")), Value{});
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:[\"Guest\"]")), Value{});
    const Value guest = TextDictionary{{"Guest", "Guest"}};
    EXPECT_EQ(SettingsUserDefaults::decode(QStringLiteral("m:{\"Guest\":\"Guest\"}")), guest);
}

TEST(SettingsUserDefaults, ValuesSetAgainAsTheyAreLeaveTheFileAsItIs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    // Each save writes a new file in the old one's place: a new inode tells that it was rewritten.
    const auto inode = [&file] {
        struct stat status {};
        // A failed stat gives inode 0, which the assertion below rules out for the first save.
        return ::stat(file.toLocal8Bit().constData(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    SettingsUserDefaults defaults(file);
    defaults.set("terminateAfterSynchronize", false);
    defaults.set("inkServerSynchronizeState", std::string("none"));
    defaults.synchronize();
    const ino_t saved = inode();
    ASSERT_NE(saved, ino_t{0});

    defaults.set("terminateAfterSynchronize", false);
    defaults.set("inkServerSynchronizeState", std::string("none"));
    defaults.synchronize();
    // The same inode shows that the second synchronize, with every value as it was, wrote nothing.
    EXPECT_EQ(inode(), saved);

    // A changed value is saved, a text that reads like another kind included.
    defaults.set("inkServerSynchronizeState", std::string("b:0"));
    defaults.set("terminateAfterSynchronize", true);
    defaults.synchronize();
    // A new inode shows the changed values were saved. The reopened file gives back "b:0" as a
    // text, not a bool, so a text shaped like an encoded value keeps its kind.
    EXPECT_NE(inode(), saved);
    SettingsUserDefaults reopened(file);
    EXPECT_EQ(reopened.value("terminateAfterSynchronize"), Value{true});
    EXPECT_EQ(reopened.value("inkServerSynchronizeState"), Value{std::string("b:0")});
}
