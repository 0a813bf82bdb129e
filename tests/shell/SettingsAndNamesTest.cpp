// Names, keys, default settings, MAC texts and the constant enums.
#include "platform/SettingsUserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/ServiceConstants.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace quorvel;
using namespace quorvel::shell;

TEST(DefaultSettings, FreshSettingsReadTheSixSwitchesOnSoundsOffAndTheGuest)
{
    QTemporaryDir folder;
    // The same checks run on an in-memory store and on one backed by an ini file, so both read the
    // registered defaults alike.
    const std::vector<std::shared_ptr<platform::UserDefaults>> stores{
        std::make_shared<platform::InMemoryUserDefaults>(),
        std::make_shared<platform::SettingsUserDefaults>(folder.filePath(QStringLiteral("settings.ini")))};
    for (const auto& defaults : stores) {
        // Registering gives the six switches below true and the sound switch false.
        registerDefaultSettings(*defaults);
        for (const auto key : {defaultsKey::isStartUpProgram, defaultsKey::isCancelButtonMinimizeApplication,
                               defaultsKey::goToTavoVCWhenTavoConnected, defaultsKey::isAutoSynchronizeOn,
                               defaultsKey::notiWhenDeviceConnected, defaultsKey::isBattryLevelNotiOn})
            EXPECT_TRUE(defaults->boolForKey(key)) << key;
        EXPECT_FALSE(defaults->boolForKey(defaultsKey::isBGMOn));
        // With no stored account, the name falls back to "Guest", and again after the key is
        // removed.
        EXPECT_EQ(lastLoginAccountOrGuest(*defaults), "Guest");
        defaults->set(defaultsKey::lastLoginAccount, std::string("user1@example.com"));
        EXPECT_EQ(lastLoginAccountOrGuest(*defaults), "user1@example.com");
        defaults->remove(defaultsKey::lastLoginAccount);  // logout
        EXPECT_EQ(lastLoginAccountOrGuest(*defaults), "Guest");
    }
}

TEST(DefaultSettings, AStoredFolderIsReadFromAFileUrlOrAPlainPath)
{
    platform::InMemoryUserDefaults defaults;
    // A key that was never stored gives no folder.
    EXPECT_EQ(tavoPenDataDestination(defaults), std::nullopt) << "never stored";
    const struct {
        const char* stored;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"file:///home/u/Tavo%20Data/", "/home/u/Tavo Data/"},
        {"file:///home/u/%ED%83%80%EB%B3%B4", "/home/u/\xED\x83\x80\xEB\xB3\xB4"},
        {"/home/u/Tavo Data", "/home/u/Tavo Data"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        defaults.set(defaultsKey::tavoPenDataDestination, std::string(c.stored));
        EXPECT_EQ(tavoPenDataDestination(defaults), c.folder) << c.stored;
        // storedFolder reads any key the same way as the Tavo data folder.
        defaults.set(defaultsKey::noteDataDestination, std::string(c.stored));
        EXPECT_EQ(storedFolder(defaults, defaultsKey::noteDataDestination), c.folder) << c.stored;
    }
}

TEST(NamesAndKeys, KeepTheirStoredSpellingsAndThePasswordKeyJoinsAccountAndMac)
{
    // The key is account, MAC and "password" joined by underscores.
    EXPECT_EQ(penPasswordKey("user1", "M"), "user1_M_password");
    EXPECT_EQ(penPasswordKey("Guest", "a1b2c3d4e5f6"), "Guest_a1b2c3d4e5f6_password");
    // Misspelt on purpose: settings files and peers carry these texts.
    EXPECT_EQ(notification::OmbrithClientDisonnected, "OmbrithClientDisonnected");
    EXPECT_EQ(notification::penRegisterVCRegistNewPen, "penRegisterVCRegistNewPen");
    EXPECT_EQ(notification::penBatteryInfoShouldReloadAndSelectQuickAccessVCTable,
              "penBatteryInfoShouldReloadAndSelectQuickAccessVCTable");
    EXPECT_EQ(defaultsKey::isBattryLevelNotiOn, "isBattryLevelNotiOn");
    EXPECT_EQ(defaultsKey::inkServerSynchronize_FailReaseon, "inkServerSynchronize_FailReaseon");
    EXPECT_EQ(defaultsKey::isTavoDataTransfered, "isTavoDataTransfered");
    // The stored texts must stay exactly as spelt, since the code compares these strings.
    EXPECT_EQ(userInfoKey::Mac, "Mac");
}

TEST(UserInfo, AMissingOrMistypedValueGivesNothing)
{
    // Only text values count: a missing key or a value of another type gives nothing, and
    // userInfoValue reads a typed value.
    const platform::ValueMap info{{"mac", std::string("a1b2")}, {"count", std::int64_t{3}}};
    EXPECT_EQ(userInfoText(info, userInfoKey::mac), "a1b2");
    EXPECT_EQ(userInfoText(info, userInfoKey::selectedMac), std::nullopt);
    EXPECT_EQ(userInfoText(info, "count"), std::nullopt);
    EXPECT_EQ(userInfoValue<std::int64_t>(info, "count"), 3);
}

// The display form upper-cases the MAC and joins it in pairs with colons; the plain form drops the
// colons and goes back to lower case.
TEST(MacText, DisplayFormPairsUpperCaseDigitsAndPlainFormUndoesIt)
{
    const struct {
        std::string_view plain;
        std::string_view shown;
    } cases[] = {
        {"a1b2c3d4e5f6", "A1:B2:C3:D4:E5:F6"},
        {"abc", "AB:C"},  // an odd last character forms a piece of its own
        {"a", "A"},
        {"", ""},
    };
    // Each case is checked both ways, so the two forms round-trip.
    for (const auto& c : cases) {
        EXPECT_EQ(macDisplayText(c.plain), c.shown) << c.plain;
        EXPECT_EQ(macPlainText(c.shown), c.plain) << c.shown;
    }
}

// Conversion from a raw value needs an exact match; any value not in a type's table gives nothing.
TEST(ServiceConstants, ConvertBothWaysByExactRawValue)
{
    EXPECT_EQ(fromRawValue<SheetResponse>(1000), SheetResponse::AlertFirstButtonReturn);
    EXPECT_EQ(fromRawValue<SheetResponse>(-1002), SheetResponse::Continue);
    EXPECT_EQ(fromRawValue<SheetResponse>(2), std::nullopt);
    EXPECT_EQ(fromRawValue<SheetResponse>(-999), std::nullopt);
    // Every entry in the table converts both ways.
    for (const auto& [response, raw] : RawValues<SheetResponse>::table) {
        EXPECT_EQ(rawValue(response), raw);
        EXPECT_EQ(fromRawValue<SheetResponse>(raw), response);
    }
    EXPECT_EQ(rawValue(SheetResponse::Stop), -1000);

    EXPECT_EQ(fromRawValue<TessamHIDDongleIdentifier>(0xA001), TessamHIDDongleIdentifier::productID);
    EXPECT_EQ(rawValue(TessamHIDDongleIdentifier::vendorID), 0x21D2);
    EXPECT_EQ(fromRawValue<TessamHIDDongleIdentifier>(0xA002), std::nullopt);

    // Text raw values are compared exactly: a trailing space or a change of case is not found.
    EXPECT_EQ(fromRawValue<MetaDataContentTypeEnum>("audio/vnd.tessam.voice+m4a"), MetaDataContentTypeEnum::strokeNotExist);
    EXPECT_EQ(fromRawValue<MetaDataContentTypeEnum>("audio/vnd.tessam.voice+m4a "), std::nullopt);
    EXPECT_EQ(fromRawValue<MetaDataContentTypeEnum>("Audio/vnd.tessam.voice+m4a"), std::nullopt);
    EXPECT_EQ(rawValue(MetaDataContentTypeEnum::strokeExist), "audio/vnd.tessam.voice+m4a; related=stroke");
    EXPECT_EQ(rawValue(MimeTypeEnum::m4a), "audio/m4a");
}
