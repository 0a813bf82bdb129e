// Authorisation, settings, password and setting answers, against the scripted pen's lock.
#include "pen/parser/PenParserFixture.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenRequests.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;
using Kind = ZorPenMessage::Kind;

namespace {

// Fixture that attaches the scripted pen, so every request the parser sends is answered by the
// lock behaviour the test installs.
class PenAnswers : public PenParserFixture {
protected:
    void SetUp() override
    {
        PenParserFixture::SetUp();
        pen->attach(parser);
    }

    std::vector<Kind> kinds() const
    {
        std::vector<Kind> out;
        for (const auto& message : delegate->messages())
            out.push_back(message.kind);
        return out;
    }
    // The first byte of each request the pen received, which is its command.
    std::vector<std::uint8_t> requestCommands() const
    {
        std::vector<std::uint8_t> out;
        for (const Bytes& request : pen->receivedRequests())
            out.push_back(request[0]);
        return out;
    }
    // Waits until the queued exchange between parser and pen has finished.
    void settle() { queue.waitUntilIdle(); }
};

} // namespace

TEST_F(PenAnswers, UnlockedPenIsAuthorisedAfterOneSettingsRequest)
{
    // With an unlocked pen the version request is followed by exactly one more request, 0x04,
    // after which the pen is authorised with protocol 2.18 and the name ZorPen.
    fakes::FakePenLock::install(*pen, {});
    parser->requestVersionInfo(pen->macAddress());
    settle();
    EXPECT_EQ(requestCommands(), (std::vector<std::uint8_t>{0x01, 0x04}));
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::PEN_AUTHORIZED});
    EXPECT_EQ(parser->protocolVersion(), 2.18f);
    ASSERT_TRUE(parser->penVersionInfo().has_value());
    EXPECT_EQ(parser->penVersionInfo()->deviceName, "ZorPen");

    // A later settings request adds a PEN_SETTING_INFO message after the authorisation.
    parser->requestPenSettingInfo();
    settle();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PEN_AUTHORIZED, Kind::PEN_SETTING_INFO}));
    EXPECT_EQ(mainQueue.pump(), 2); // one settings notification per answer
}

TEST_F(PenAnswers, LockedPenAsksUntilTheRightPasswordComes)
{
    // A locked pen answers the version exchange with its settings and then a password request.
    fakes::FakePenLock::install(*pen, {.locked = true, .password = "1234"});
    parser->requestVersionInfo(pen->macAddress());
    settle();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PEN_SETTING_INFO, Kind::PEN_PASSWORD_REQUEST}));
    delegate->clear();

    parser->requestComparePasswordSDK2("0000");
    settle();
    auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Kind::PEN_PASSWORD_REQUEST);
    // The wrong password brings another password request, this time with retryCount 1.
    EXPECT_EQ(messages[0].payloadIf<PenPasswordStruct>()->retryCount, 1);
    EXPECT_EQ(parser->finalpinNumber(), "9471"); // a refused password is not kept
    delegate->clear();

    parser->requestComparePasswordSDK2("1234");
    settle();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::PEN_AUTHORIZED});
    EXPECT_EQ(parser->finalpinNumber(), "1234");
}

TEST_F(PenAnswers, RefusedPasswordChangeLeavesTheAcceptedPasswordInUse)
{
    const auto lock = fakes::FakePenLock::install(*pen, {});
    // Setting a password on an unlocked pen reports success, then authorisation, and the new
    // password becomes finalpinNumber.
    parser->requestSetPassword("1111");
    settle();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PASSWORD_SETUP_SUCCESS, Kind::PEN_AUTHORIZED}));
    EXPECT_EQ(parser->finalpinNumber(), "1111");
    delegate->clear();

    // A change whose old password is wrong fails and leaves finalpinNumber at 1111.
    parser->requestChangePassword(1, "wrong", "2222");
    settle();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::PASSWORD_SETUP_FAILURE});
    EXPECT_EQ(parser->finalpinNumber(), "1111");

    // A new set after that failure ends with the parser comparing the new password, and both the
    // pen's lock and finalpinNumber hold 3333.
    parser->requestSetPassword("3333");
    settle();
    EXPECT_EQ(pen->receivedRequests().back(), requests::comparePassword("3333"));
    EXPECT_EQ(lock->state().password, "3333");
    EXPECT_EQ(parser->finalpinNumber(), "3333");
}

TEST_F(PenAnswers, AnswerEdgeCases)
{
    // Builds a version answer with a 64-byte payload whose protocol text starts at byte 32 and
    // whose other bytes are zero.
    auto versionWith = [](const char* protocol, std::uint8_t errorCode) {
        Bytes payload(64, 0);
        std::memcpy(payload.data() + 32, protocol, std::strlen(protocol));
        return packets::answer(CMD::RES_VERSION_INFO, errorCode, payload);
    };
    parser->parsePenDataPacket(versionWith("2.10", 0));
    EXPECT_EQ(parser->protocolVersion(), 2.1f);
    // A leading space, trailing letters, empty text and exponent notation each leave
    // protocolVersion empty, even right after 2.1 was read.
    for (const char* text : {" 2.1", "2a", "", "1e5"}) {
        parser->parsePenDataPacket(versionWith(text, 0));
        EXPECT_FALSE(parser->protocolVersion().has_value()) << '"' << text << '"';
    }
    const std::size_t requestsBefore = pen->receivedRequests().size();
    // A version answer with error code 1 sends nothing back to the pen.
    parser->parsePenDataPacket(versionWith("2.10", 1));
    EXPECT_EQ(pen->receivedRequests().size(), requestsBefore);

    delegate->clear();
    // Nine answers yield five messages. On the pen state answer, error codes 5 and 2 map to Fail
    // and NoPermission, payloads 0x06 and 0x20 map to HoverOnOff and NotDefine, and an empty
    // payload yields nothing. Of the rest, only the compare answer {2, 4, 5} is reported, as a
    // Reset password request with reset count 5.
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_PEN_STATE, 5, {0x06}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_PEN_STATE, 2, {0x06}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_PEN_STATE, 0, {0x06}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_PEN_STATE, 0, {0x20}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_PEN_STATE, 0, {}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_COMPARE_PWD, 0, {2, 4, 5}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_COMPARE_PWD, 1, {1, 0, 0}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_CHANGE_PWD, 0, {1}));
    parser->parsePenDataPacket(packets::answer(CMD::RES_SET_NOTE_LIST, 0, {}));
    const auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(*messages[0].payloadIf<ErrorCode>(), ErrorCode::Fail);
    EXPECT_EQ(*messages[1].payloadIf<ErrorCode>(), ErrorCode::NoPermission);
    EXPECT_EQ(*messages[2].payloadIf<PenSetupType>(), PenSetupType::HoverOnOff);
    EXPECT_EQ(*messages[3].payloadIf<PenSetupType>(), PenSetupType::NotDefine);
    EXPECT_EQ(messages[4].kind, Kind::PEN_PASSWORD_REQUEST);
    EXPECT_EQ(messages[4].payloadIf<PenPasswordStruct>()->status, PasswordStatus::Reset);
    EXPECT_EQ(messages[4].payloadIf<PenPasswordStruct>()->resetCount, 5);
}
