/*
 * Tests the AES helpers. makeAESKeyAndIV accepts key and IV texts of 16 or 32 characters. aesCrypt
 * pads to whole 16-byte blocks, gives the same output for the same key and IV, and gives nothing
 * on bad input. encryptedUserDirectoryName turns an account into a folder name. The local encrypt
 * helper calls aesCrypt with the folder IV unless told otherwise and unwraps the result, so it is
 * used only where encryption has to succeed.
 */
#include "account/KeyEncoder.h"

#include <gtest/gtest.h>

using namespace quorvel::account;

namespace {
// Copies the text's bytes unchanged, with no terminator.
ByteData bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

ByteData encrypt(const ByteData& data, std::string_view key, std::string_view iv = kFolderNameIV)
{
    return aesCrypt(data, CryptOperation::encrypt, bytes(key), bytes(iv)).value();
}
} // namespace

TEST(KeyEncoder, KeyAndIVTextsMustHaveSixteenOrThirtyTwoCharacters)
{
    const struct {
        std::string_view key;
        std::string_view iv;
        bool made;
    } cases[] = {
        {kFolderNameKey, kFolderNameIV, true},
        {"0123456789abcdef", "0123456789abcdef0123456789abcdef", true},
        {"0123456789abcdef01234567", kFolderNameIV, false},  // AES takes 24 bytes; the texts may not
        {kFolderNameKey, "short", false},
        {"", kFolderNameIV, false},
        {"ééééééééééééééé1", kFolderNameIV, true},  // 16 characters, 31 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeAESKeyAndIV(c.key, c.iv).has_value(), c.made) << c.key << " / " << c.iv;
    // The key bytes are the text's bytes as they stand.
    EXPECT_EQ(makeAESKeyAndIV(kFolderNameKey, kFolderNameIV)->first, bytes(kFolderNameKey));
}

TEST(KeyEncoder, EncryptionPadsToWholeBlocksAndDecryptionGivesTheInputBack)
{
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        const ByteData input(length, 0x5A);
        const auto encrypted = encrypt(input, kFolderNameKey);
        // Padding always adds at least one byte: 0 and 15 give 16, 16 gives 32, and 100 gives (6 +
        // 1) × 16 = 112.
        EXPECT_EQ(encrypted.size(), (length / 16 + 1) * 16) << length;
        // The IV is fixed, so encrypting the same input twice gives the same bytes.
        EXPECT_EQ(encrypted, encrypt(input, kFolderNameKey)) << length;
        EXPECT_EQ(aesCrypt(encrypted, CryptOperation::decrypt, bytes(kFolderNameKey), bytes(kFolderNameIV)), input)
            << length;
    }
}

TEST(KeyEncoder, TheKeyLengthChoosesTheCipherAndOnlyTheFirstSixteenIVBytesCount)
{
    const auto input = bytes("alice@example.com");
    // A 16-byte key and a 32-byte key pick different ciphers, so the outputs differ.
    EXPECT_NE(encrypt(input, "0123456789abcdef"), encrypt(input, "0123456789abcdef0123456789abcdef"));
    // The longer IV shares its first sixteen characters with the folder IV, so the output matches.
    EXPECT_EQ(encrypt(input, kFolderNameKey, "qetlxhapbimsdwcuANOTHERSIXTEEN!!"), encrypt(input, kFolderNameKey));
}

TEST(KeyEncoder, BadInputGivesNothing)
{
    const auto key = bytes(kFolderNameKey);
    const auto iv = bytes(kFolderNameIV);
    EXPECT_FALSE(aesCrypt(std::nullopt, CryptOperation::encrypt, key, iv));
    // A 20-byte key fits neither size.
    EXPECT_FALSE(aesCrypt(bytes("x"), CryptOperation::encrypt, bytes("20 bytes of key here"), iv));
    EXPECT_FALSE(aesCrypt(bytes("x"), CryptOperation::encrypt, key, bytes("short iv")));
    // Fifteen bytes is not a whole block, so decryption fails.
    EXPECT_FALSE(aesCrypt(ByteData(15, 1), CryptOperation::decrypt, key, iv));
    // A wrong key fails the padding check, or decrypts to other bytes.
    const auto encrypted = encrypt(bytes("a secret-free account"), kFolderNameKey);
    const auto wrong = aesCrypt(encrypted, CryptOperation::decrypt, bytes("0123456789abcdef0123456789abcdef"), iv);
    // Only inequality is checked, since a wrong key may fail outright or give other bytes.
    EXPECT_NE(wrong, bytes("a secret-free account"));
}

// The folders as OpenSSL names them, for example (one command line):
//   printf lee@example.com | openssl enc -aes-256-cbc
//     -K "$(printf OrchidLampForDeskEditionQuillKey | xxd -p -c 64)" -iv "$(printf qetlxhapbimsdwcu | xxd -p)"
//     | base64 | tr / _
TEST(KeyEncoder, AnAccountAlwaysGetsTheSameFolderName)
{
    const struct {
        std::string_view account;
        std::string_view folder;
    } cases[] = {
        {"Guest", "Guest"},
        {"u1", "eqWjn7_emZ2VwFH3aoJbyg=="},
        {"lee@example.com", "N_tfQRpEPIdo6hQ_egje_w=="},
        {"alice@example.com", "ovxpX+CVXk6pcUnzKGkn36D_RqXiOKYc2zHYMiFXcKo="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encryptedUserDirectoryName(c.account), std::string(c.folder)) << c.account;
}
