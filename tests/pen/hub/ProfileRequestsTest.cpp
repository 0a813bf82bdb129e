/*
 * Checks the profile request layer from the bytes up: the layout each requests:: builder produces,
 * the refusals when a count or length does not fit its field, the order in which
 * checkProfileRequest reports errors, and that the checked:: operations send a packet through the
 * parser only when every check passes. Expected packets are built by concatenating header, padded
 * name, operation byte and the remaining fields.
 */
#include "pen/hub/HubTestSupport.h"

#include "pen/wire/ProfileError.h"
#include "pen/hub/ProfileOperations.h"
#include "pen/parser/ProfileRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quorvel::pen;
using quorvel::pen::testing::FakeParser;

namespace {

// Exactly 8 bytes, the size of the password field in every packet that carries one.
const requests::ProfilePassword kPassword{'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

const Bytes kName{'m', 'i', 'v', 'a', 's', 'k', 'o', '2'};
// The key padded with zeros to the 16-byte key field.
const Bytes kNameKeyField{'N', '_', 'n', 'a', 'm', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kPasswordBytes(kPassword.begin(), kPassword.end());

} // namespace

TEST(ProfileRequests, BuildTheGoldenPackets)
{
    // Each packet is 0x41, then a little-endian two-byte length counting the bytes after those
    // three, then the 8-byte name; the info request adds only its operation byte, so 8 + 1 = 9.
    EXPECT_EQ(requests::getProfileInfo("mivasko2"), concat({{0x41, 0x09, 0x00}, kName, {0x03}}));
    EXPECT_EQ(requests::readProfileValue("mivasko2", {"N_name"}),
              concat({{0x41, 26, 0x00}, kName, {0x12, 0x01}, kNameKeyField}));
    // 41 = 8 name + 1 operation + 8 password + 1 count + 16 key + 2 value length + 5 value bytes.
    EXPECT_EQ(requests::writeProfileValue("mivasko2", kPassword, {{"N_name", Bytes{'A', 'l', 'p', 'h', 'a'}}}),
              concat({{0x41, 41, 0x00}, kName, {0x11}, kPasswordBytes, {0x01}, kNameKeyField,
                      {0x05, 0x00, 'A', 'l', 'p', 'h', 'a'}}));
    // 21 = 8 name + 1 operation + 8 password + the four bytes that end a create.
    EXPECT_EQ(requests::createProfile("mivasko2", kPassword),
              concat({{0x41, 21, 0x00}, kName, {0x01}, kPasswordBytes, {0x20, 0x00, 0x08, 0x00}}));
    EXPECT_EQ(requests::deleteProfile("mivasko2", kPassword), concat({{0x41, 17, 0x00}, kName, {0x02}, kPasswordBytes}));
    EXPECT_EQ(requests::deleteProfileValue("mivasko2", kPassword, {"N_name"}),
              concat({{0x41, 34, 0x00}, kName, {0x13}, kPasswordBytes, {0x01}, kNameKeyField}));
    // Short names are padded, long ones cut to their field.
    EXPECT_EQ(requests::getProfileInfo("ab"), (Bytes{0x41, 0x09, 0x00, 'a', 'b', 0, 0, 0, 0, 0, 0, 0x03}));
}

TEST(ProfileRequests, RefuseListsTheirCountOrLengthFieldsCannotHold)
{
    // The key count is one byte: 255 keys fit and 256 do not, for read and delete alike.
    const std::vector<std::string> keys255(255, "k");
    const std::vector<std::string> keys256(256, "k");
    EXPECT_TRUE(requests::readProfileValue("p", keys255));
    EXPECT_FALSE(requests::readProfileValue("p", keys256));
    EXPECT_FALSE(requests::deleteProfileValue("p", kPassword, keys256));

    // A value length is two bytes, so a value of 65536 bytes cannot be written.
    EXPECT_FALSE(requests::writeProfileValue("p", kPassword, {{"k", Bytes(65536, 1)}}));
    // Each value fits its own length field, the payload does not fit its.
    EXPECT_FALSE(requests::writeProfileValue("p", kPassword, {{"a", Bytes(40000, 1)}, {"b", Bytes(40000, 1)}}));
    // 256 one-byte values overflow the one-byte count even though every length fits.
    requests::ProfileValues many;
    for (int i = 0; i < 256; ++i)
        many.emplace("k" + std::to_string(i), Bytes{1});
    EXPECT_FALSE(requests::writeProfileValue("p", kPassword, many));
    // An empty map still builds a packet.
    EXPECT_TRUE(requests::writeProfileValue("p", kPassword, {}));
}

TEST(ProfileError, ChecksDecideInTheirOrder)
{
    const Bytes password8(8, 1);
    const Bytes password7(7, 1);
    const std::vector<std::string> key16{std::string(16, 'k')};
    const std::vector<std::string> key17{std::string(17, 'k')};
    const float parsed21 = std::strtof("2.10", nullptr); // how the version answer's text becomes a number
    struct Case {
        const char* what;
        std::optional<float> version;
        std::string name;
        std::optional<Bytes> password;
        std::vector<std::string> keys;
        std::optional<ProfileError> expected;
    };
    // Checks run protocol, name, password, then key, and the first failure wins, as the last two
    // cases show by breaking several at once. A missing version counts as unsupported; the
    // threshold is the float 2.1 itself, so one step below fails while the value parsed from
    // "2.10" passes; the name limit counts bytes, so three 3-byte UTF-8 characters exceed 8.
    const Case cases[] = {
        {"no version yet", std::nullopt, "mivasko2", std::nullopt, {}, ProfileError::ProtocolNotSupported},
        {"version 2.0", 2.0f, "mivasko2", std::nullopt, {}, ProfileError::ProtocolNotSupported},
        {"the float just below 2.1", std::nextafter(2.1f, 0.0f), "mivasko2", std::nullopt, {}, ProfileError::ProtocolNotSupported},
        {"exactly 2.1", parsed21, "mivasko2", password8, key16, std::nullopt},
        {"a 9-byte name", 2.1f, "mivasko22", std::nullopt, {}, ProfileError::ProfileNameLimit},
        {"a name of 9 UTF-8 bytes in 3 letters", 2.1f, "\xEC\x95\x88\xEC\x95\x88\xEC\x95\x88", std::nullopt, {},
         ProfileError::ProfileNameLimit},
        {"a 7-byte password", 2.1f, "mivasko2", password7, {}, ProfileError::ProfilePasswordSize},
        {"a 17-byte key", 2.1f, "mivasko2", password8, key17, ProfileError::ProfileKeyLimit},
        {"name before password", 2.1f, "mivasko22", password7, key17, ProfileError::ProfileNameLimit},
        {"protocol before everything", 1.0f, "mivasko22", password7, key17, ProfileError::ProtocolNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An absent password skips the password check.
        const auto password = c.password ? std::optional<ByteSpan>(*c.password) : std::nullopt;
        EXPECT_EQ(checkProfileRequest(c.version, c.name, password, c.keys), c.expected);
    }
    // The numbering of the error enum is pinned: ProfileKeyLimit must stay 3.
    EXPECT_EQ(static_cast<int>(ProfileError::ProfileKeyLimit), 3);
    EXPECT_EQ(profileErrorName(ProfileError::ProfilePasswordSize), "ProfilePasswordSize");
}

TEST(ProfileOperations, SendNothingWhenACheckFails)
{
    FakeParser parser;
    parser.version = 2.0f;
    // Every failing call returns its error and leaves the parser's packet list empty.
    EXPECT_EQ(checked::requestProfileInfo(parser, "mivasko2"), ProfileError::ProtocolNotSupported);
    parser.version = 2.1f;
    EXPECT_EQ(checked::createProfile(parser, "mivasko2", Bytes(7, 1)), ProfileError::ProfilePasswordSize);
    EXPECT_EQ(checked::writeProfileValue(parser, "mivasko2", Bytes(8, 1), {{std::string(17, 'k'), Bytes{1}}}),
              ProfileError::ProfileKeyLimit);
    EXPECT_EQ(checked::readProfileValue(parser, "mivasko22", {"N_name"}), ProfileError::ProfileNameLimit);
    EXPECT_TRUE(parser.profilePackets().empty());

    // Passing calls return nullopt and send exactly what the requests:: builders produce.
    EXPECT_EQ(checked::createProfile(parser, "mivasko2", kPasswordBytes), std::nullopt);
    EXPECT_EQ(checked::readProfileValue(parser, "mivasko2", {"N_name"}), std::nullopt);
    const auto sent = parser.profilePackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], requests::createProfile("mivasko2", kPassword));
    EXPECT_EQ(sent[1], requests::readProfileValue("mivasko2", {"N_name"}));
}
