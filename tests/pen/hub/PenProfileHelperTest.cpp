/*
 * Drives PenProfileHelper through whole profile conversations with a pen. Each test feeds profile
 * answers through ProfileBench::hand, then checks the request packets the fake parser collected,
 * the trace lines, and the registered-pen changes and reload notifications, which appear only
 * after the manual main queue is pumped. The conversation starts with Info and moves to Create,
 * KeyWrite or KeyRead depending on each answer's type and status; a KeyRead that carries a name
 * stores it as the pen's sub-name. Further tests cover the bound on repeated writes, where the
 * profile password comes from and that it never reaches a trace, and the protocol version below
 * which nothing is sent.
 */
#include "pen/hub/HubTestSupport.h"

#include "fakes/TraceCapture.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/parser/ProfileRequests.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel;
using namespace quorvel::pen;
using namespace quorvel::pen::testing;

namespace {

// Call names the fake parser records for profile requests; 17 and 18 are 0x11 and 0x12, the
// operation bytes that write and read packets carry in the golden-packet test.
constexpr const char* kInfo = "profile 3";
constexpr const char* kCreate = "profile 1";
constexpr const char* kWrite = "profile 17";
constexpr const char* kRead = "profile 18";

// Every answer is a valid profile under the name the helper asks for, so only type, status and
// data vary between cases; leaving data default-constructed stands for an answer without data, as
// one case relies on.
ZorPenMessage answer(ProfileType type, ProfileStatus status, ProfileStruct::Data data = {})
{
    ProfileStruct profile;
    profile.isValid = true;
    profile.name = "mivasko2";
    profile.profileType = type;
    profile.status = status;
    profile.data = std::move(data);
    return ZorPenMessage::penProfile(std::move(profile));
}

// keyCount is taken from the map, so it always matches the number of entries handed in.
ProfileStruct::KeyRead keyRead(std::map<std::string, Bytes> values)
{
    ProfileStruct::KeyRead read;
    read.keyCount = static_cast<int>(values.size());
    read.keyValue = std::move(values);
    return read;
}

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The name a write request carries: after command, length, name field, operation, password,
// count and key field comes the value's length and then the value.
std::string writtenName(const Bytes& packet)
{
    // 37 bytes are skipped: 3 of header, 8 of name, 1 operation byte, 8 of password, 1 count byte
    // and a 16-byte key field; the golden write packet for "Alpha" has its 0x05 0x00 length
    // exactly there. This offset holds only for a write of a single key.
    const std::size_t at = 3 + 8 + 1 + 8 + 1 + 16;
    // A little-endian two-byte length is followed by that many name bytes; an empty name gives
    // length 0 and an empty string.
    const std::size_t length = readUInt16LE(packet, at);
    return std::string(packet.begin() + at + 2, packet.begin() + at + 2 + length);
}

// Members are built in declaration order, so everything the helper takes exists before profiles;
// observer is declared last and so is destroyed first, before the notification center it listens
// on.
struct ProfileBench {
    fakes::TraceCapture traces;
    FreshUserDefaults defaults;
    platform::ManualMainQueue mainQueue;
    std::shared_ptr<FakeRegisteredPens> registeredPens = std::make_shared<FakeRegisteredPens>();
    platform::NotificationCenter notifications;
    PenProfileHelper profiles{registeredPens, defaults.shared(), &notifications};
    std::shared_ptr<FakeParser> parser = std::make_shared<FakeParser>();
    PenLink pen{std::make_shared<FakeTransport>(), parser, "Pen-A"};
    // Counts managementTableShouldReload posts; the tests expect exactly one for each stored name
    // and none otherwise.
    int reloads = 0;
    platform::ScopedObserver observer{notifications, "managementTableShouldReload",
                                      [this](const platform::Notification&) { ++reloads; }};

    // Feeds one answer for the bench's pen; the helper may send its next request through that
    // pen's parser before returning.
    void hand(const ZorPenMessage& message) { profiles.handlePenProfileMessage(pen, message); }
};

} // namespace

TEST(PenProfileHelper, APenWithoutTheProfileGetsItAndItsAdvertisedName)
{
    ProfileBench bench;
    // The stored change should carry this account; without it, the case table below expects
    // "Guest".
    bench.defaults->set("lastLoginAccount", std::string("kim@example.com"));
    // The 8-byte default password is copied into the fixed-size array the request builders take,
    // so the expected packets are built the same way as the helper's.
    const Bytes password = bench.profiles.profilePassword();
    ASSERT_EQ(password.size(), 8u);
    requests::ProfilePassword fixed{};
    std::copy(password.begin(), password.end(), fixed.begin());

    // Info with None means no profile, so Create follows; a successful Create leads to writing the
    // advertised name, and a successful write to reading it back.
    bench.profiles.requestPenProfileInformation(bench.pen);
    bench.hand(answer(ProfileType::Info, ProfileStatus::None));
    bench.hand(answer(ProfileType::Create, ProfileStatus::Success));
    bench.hand(answer(ProfileType::KeyWrite, ProfileStatus::Success));
    bench.hand(answer(ProfileType::KeyRead, ProfileStatus::Success, keyRead({{"N_name", textBytes("Pen-A")}})));

    const std::vector<Bytes> expected{
        requests::getProfileInfo("mivasko2"),
        requests::createProfile("mivasko2", fixed),
        *requests::writeProfileValue("mivasko2", fixed, {{"N_name", textBytes("Pen-A")}}),
        *requests::readProfileValue("mivasko2", {"N_name"}),
    };
    EXPECT_EQ(bench.parser->profilePackets(), expected);

    // The registered-pen change and the reload are queued for the main queue, so neither exists
    // until pump runs them on this thread.
    EXPECT_TRUE(bench.registeredPens->changes().empty()); // only on the main thread
    EXPECT_EQ(bench.reloads, 0);
    bench.mainQueue.pump();
    const auto changes = bench.registeredPens->changes();
    ASSERT_EQ(changes.size(), 1u);
    // storedMac is not set here, so this address is the one the pen's fake transport reports.
    EXPECT_EQ(changes[0].mac, "a1b2c3d4e5f6");
    EXPECT_EQ(changes[0].subName, "Pen-A");
    EXPECT_EQ(changes[0].account, "kim@example.com");
    EXPECT_EQ(changes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(bench.reloads, 1);
    EXPECT_TRUE(bench.traces.contains("* Pen profile name:  Pen-A"));
}

TEST(PenProfileHelper, EachAnswerDecidesTheNextRequest)
{
    // An empty written, stored or trace means the case checks no written name, expects no stored
    // change, or checks no trace line.
    struct Case {
        const char* what;
        ZorPenMessage message;
        std::vector<std::string> calls;
        std::string written = "";
        std::string stored = "";
        const char* trace = "";
    };
    // Read across: Info NoKey and a failed Create write the pen's advertised name; Info Fail or
    // Exist and a failed write read; KeyRead NoKey writes the sub-name on record; a KeyRead name
    // is stored even with status Fail. An empty, non-UTF-8, missing or wrongly typed name, and
    // each other answer type, sends and stores nothing.
    const Case cases[] = {
        {"an Info answer with NoKey writes the advertised name at once", answer(ProfileType::Info, ProfileStatus::NoKey),
         {kWrite}, "Pen-A"},
        {"an Info answer that failed still reads the name", answer(ProfileType::Info, ProfileStatus::Fail), {kRead}},
        {"an existing profile's name is read", answer(ProfileType::Info, ProfileStatus::Exist), {kRead}},
        {"a failed Create still writes the name", answer(ProfileType::Create, ProfileStatus::Fail), {kWrite}, "Pen-A"},
        {"a failed write is read back", answer(ProfileType::KeyWrite, ProfileStatus::Fail), {kRead}},
        {"a KeyRead with NoKey writes the registered sub-name",
         answer(ProfileType::KeyRead, ProfileStatus::NoKey), {kWrite}, "Desk pen"},
        {"a KeyRead with an empty name changes nothing",
         answer(ProfileType::KeyRead, ProfileStatus::Success, keyRead({{"N_name", {}}})), {}},
        {"a KeyRead with a name that is not UTF-8 changes nothing",
         answer(ProfileType::KeyRead, ProfileStatus::Success, keyRead({{"N_name", {0xFF, 0xFE}}})), {}},
        {"a KeyRead without the name key changes nothing",
         answer(ProfileType::KeyRead, ProfileStatus::Success, keyRead({{"other", textBytes("x")}})), {}, "", "",
         "* Profile key nName not eixst"},
        {"a KeyRead without data changes nothing", answer(ProfileType::KeyRead, ProfileStatus::Success), {}},
        {"a KeyRead whose data is of another kind", answer(ProfileType::KeyRead, ProfileStatus::Success,
                                                           ProfileStruct::Info{}),
         {}, "", "", "* Profile Key read data not exist"},
        {"a KeyRead with a name stores it", answer(ProfileType::KeyRead, ProfileStatus::Fail,
                                                   keyRead({{"N_name", textBytes("Blue")}})),
         {}, "", "Blue"},
        {"a Delete answer ends the conversation", answer(ProfileType::Delete, ProfileStatus::Success), {}},
        {"a KeyDelete answer ends the conversation", answer(ProfileType::KeyDelete, ProfileStatus::Success), {}},
        {"an undefined answer ends the conversation", answer(ProfileType::NotDefined, ProfileStatus::Success), {}, "",
         "", "* Not defined profile type"},
        {"another message is not a profile answer", ZorPenMessage::eventLowBattery(3), {}, "", "", "* Not defined msg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench per case, so packets, changes and reload counts never carry over.
        ProfileBench bench;
        bench.registeredPens->storedMac = "a1b2c3d4e5f6";
        // The record the KeyRead NoKey case writes back instead of the pen's advertised name.
        bench.registeredPens->storedSubName = "Desk pen";
        bench.hand(c.message);
        EXPECT_EQ(bench.parser->calls(), c.calls);
        if (!c.written.empty()) {
            EXPECT_EQ(writtenName(bench.parser->profilePackets().back()), c.written);
        }
        bench.mainQueue.pump();
        const auto changes = bench.registeredPens->changes();
        EXPECT_EQ(changes.size(), c.stored.empty() ? 0u : 1u);
        if (!c.stored.empty() && !changes.empty()) {
            EXPECT_EQ(changes[0].subName, c.stored);
            // The fresh defaults hold no login account, so the stored account is Guest.
            EXPECT_EQ(changes[0].account, "Guest");
        }
        EXPECT_EQ(bench.reloads, c.stored.empty() ? 0 : 1);
        // *c.trace is false only for the empty default, so cases without a trace skip the check.
        if (*c.trace) {
            EXPECT_TRUE(bench.traces.contains(c.trace));
        }
    }
}

TEST(PenProfileHelper, APenWithoutARecordGetsTheEmptyName)
{
    ProfileBench bench;
    // No registered record exists, so the KeyRead NoKey answer writes an empty name rather than
    // skipping the write.
    bench.hand(answer(ProfileType::KeyRead, ProfileStatus::NoKey));
    ASSERT_EQ(bench.parser->profilePackets().size(), 1u);
    EXPECT_EQ(writtenName(bench.parser->profilePackets()[0]), "");
}

// A profile made with another password refuses every write, and each refusal reads back as a
// missing key: the helper writes on its own once per ask, then waits for the next ask.
TEST(PenProfileHelper, APenThatRefusesEveryWriteStopsAfterTheBoundedAttempt)
{
    ProfileBench bench;
    bench.registeredPens->storedMac = "a1b2c3d4e5f6";
    bench.registeredPens->storedSubName = "Desk pen";
    // Plays a pen whose profile exists but accepts no write. Byte 11 is the operation byte, after
    // the 3-byte header and the 8-byte name, and each operation gets the same answer every time.
    auto refusingPen = [](const Bytes& request) {
        switch (request.at(11)) {
        case 0x03: return answer(ProfileType::Info, ProfileStatus::Success, ProfileStruct::Info{});
        case 0x11: return answer(ProfileType::KeyWrite, ProfileStatus::NoPermission);
        case 0x12: return answer(ProfileType::KeyRead, ProfileStatus::NoKey);
        default: return answer(ProfileType::Create, ProfileStatus::Exist);
        }
    };
    std::size_t answered = 0;
    // Answers every packet not yet answered, in order, until the helper stops sending; the 50-step
    // guard ends the loop if it never stops.
    auto converse = [&] {
        for (int guard = 0; guard < 50 && answered < bench.parser->profilePackets().size(); ++guard)
            bench.hand(refusingPen(bench.parser->profilePackets()[answered++]));
    };

    bench.profiles.requestPenProfileInformation(bench.pen);
    converse();
    // Info Success leads to a read; its NoKey triggers the one own write of "Desk pen"; the
    // refused write is read back, and that second NoKey sends nothing.
    EXPECT_EQ(bench.parser->calls(), (std::vector<std::string>{kInfo, kRead, kWrite, kRead}));
    EXPECT_TRUE(bench.traces.contains("* Pen profile name not written again"));

    // The user renames the pen: the rename and one more write of our own, then it stops again.
    bench.profiles.setPenProfileName("Renamed", bench.pen);
    converse();
    // The rename adds a write of Renamed and its read-back, then one more own write of the
    // record's sub-name and its read: packets 4 and 6.
    EXPECT_EQ(bench.parser->calls(), (std::vector<std::string>{kInfo, kRead, kWrite, kRead, kWrite, kRead, kWrite, kRead}));
    const auto packets = bench.parser->profilePackets();
    EXPECT_EQ(writtenName(packets[4]), "Renamed");
    EXPECT_EQ(writtenName(packets[6]), "Desk pen");

    // The next authorisation starts the allowance again.
    bench.profiles.requestPenProfileInformation(bench.pen);
    converse();
    // Four more calls, the same Info, read, write, read as the first ask.
    EXPECT_EQ(bench.parser->calls().size(), 12u);
}

TEST(PenProfileHelper, TakesThePasswordFromItsSettingAndNeverTracesIt)
{
    ProfileBench bench;
    // Taken before the setting exists, so it is the built-in default.
    const Bytes fixedDefault = bench.profiles.profilePassword();
    // Packet 0 is a create with the default password.
    bench.profiles.requestPenProfileCreate(bench.pen);

    bench.defaults->set(PenProfileHelper::kProfilePasswordKey, std::string("ABCDEFGH"));
    // Packets 1 and 2 are a create and a write, both with the 8-byte setting; in both, the
    // password starts at byte 12, after header, name and operation byte.
    bench.profiles.requestPenProfileCreate(bench.pen);
    bench.profiles.setPenProfileName("Pen-A", bench.pen);

    bench.defaults->set(PenProfileHelper::kProfilePasswordKey, std::string("ABCDEFG"));
    // A 7-byte setting fails the size check, so no third create is sent and only the error name is
    // traced.
    bench.profiles.requestPenProfileCreate(bench.pen);
    EXPECT_TRUE(bench.traces.contains("* Request pen profile create error:  ProfilePasswordSize"));

    const auto packets = bench.parser->profilePackets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_TRUE(std::equal(fixedDefault.begin(), fixedDefault.end(), packets[0].begin() + 12));
    EXPECT_EQ(std::string(packets[1].begin() + 12, packets[1].begin() + 20), "ABCDEFGH");
    EXPECT_EQ(std::string(packets[2].begin() + 12, packets[2].begin() + 20), "ABCDEFGH");
    const std::string defaultText(fixedDefault.begin(), fixedDefault.end());
    // ABCDEFG is a prefix of both settings, so one search covers both of them.
    for (const std::string& line : bench.traces.lines()) {
        EXPECT_EQ(line.find("ABCDEFG"), std::string::npos) << line;
        EXPECT_EQ(line.find(defaultText), std::string::npos) << line;
    }
}

TEST(PenProfileHelper, APenBelowProtocol21IsNotAsked)
{
    ProfileBench bench;
    // Below 2.1, both the info request and the rename are refused before anything is sent.
    bench.parser->version = 2.0f;
    bench.profiles.requestPenProfileInformation(bench.pen);
    bench.profiles.setPenProfileName("Pen-A", bench.pen);
    EXPECT_TRUE(bench.parser->profilePackets().empty());
    EXPECT_TRUE(bench.traces.contains("requestProfileInfo - NotSupportedPenProfile"));
    EXPECT_TRUE(bench.traces.contains("* Request pen profile information error:  ProtocolNotSupported"));
    EXPECT_TRUE(bench.traces.contains("* Set pen profile name error:  ProtocolNotSupported"));
}
