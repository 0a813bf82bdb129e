/*
 * Tests how recordings are grouped into sessions. A SessionMemberTable maps each session code to
 * its members in filing order. nextRecordingSession picks the session to join next, puts its
 * members in sequence order, and gives it the start of its earliest member. removeJoinedSession
 * takes those members out, so calling the two in turn empties the table.
 */
#include "recorder/device/RecordingSessions.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;

namespace {

// A member named by its start in milliseconds, as the import names it.
TavoAudioHeaderData member(const std::string& code, int sequence, bool ends, std::int64_t start, const char* file)
{
    // The start goes in as the name's first piece, followed by twelve zeros as the random part.
    return {code, sequence, ends, std::to_string(start) + "_000000000000.m4a", file};
}

std::vector<std::string> files(const RecordingSession& session)
{
    std::vector<std::string> names;
    for (const auto& m : session.members)
        names.push_back(m.audioFileURL.string());
    return names;
}

} // namespace

TEST(RecordingSessions, MembersJoinBySequenceAndTheSessionStartsAtItsEarliestMember)
{
    SessionMemberTable table{{"9", {member("9", 2, true, 3000, "c"), member("9", 0, false, 1000, "a"),
                                    member("9", 1, false, 2000, "b")}}};
    const auto session = nextRecordingSession(table);
    ASSERT_TRUE(session);
    // Filed as c, a, b; joined in sequence order 0, 1, 2.
    EXPECT_EQ(files(*session), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(session->startTime, 1000);
    EXPECT_EQ(session->sessionCode, "9");
    removeJoinedSession(table, *session);
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(nextRecordingSession(table));
}

TEST(RecordingSessions, AReusedCodeSplitsAtEachFirstFileAndAfterEachLastFile)
{
    struct Case {
        const char* name;
        std::vector<TavoAudioHeaderData> filed;
        std::vector<std::vector<std::string>> sessions;  // in joining order
    };
    // Under one code, a sequence-0 file starts a new session, and a file marked as ending closes
    // one. Sessions come out earliest start first, so B, started at 100, joins before A. With no
    // first file or no end file, all files under the code stay one session.
    const std::vector<Case> cases{
        {"A0 A1 B0 B1, B earlier",
         {member("5", 0, false, 300, "A0"), member("5", 1, true, 400, "A1"), member("5", 0, false, 100, "B0"),
          member("5", 1, true, 200, "B1")},
         {{"B0", "B1"}, {"A0", "A1"}}},
        {"no first file", {member("5", 2, true, 200, "x2"), member("5", 1, false, 100, "x1")}, {{"x1", "x2"}}},
        {"no end file", {member("5", 0, false, 100, "y0"), member("5", 1, false, 200, "y1")}, {{"y0", "y1"}}},
        {"a session of one", {member("5", 0, false, 100, "z0")}, {{"z0"}}},
        {"an end file then more under the code",
         {member("5", 1, true, 100, "p1"), member("5", 2, true, 200, "q2")},
         {{"p1"}, {"q2"}}},
        {"unreadable starts keep their filing order",
         {{"5", 0, false, "x_1.m4a", "s0"}, {"5", 1, true, "y_2.m4a", "s1"}, {"5", 0, false, "z_3.m4a", "t0"}},
         {{"s0", "s1"}, {"t0"}}},
    };
    for (const Case& c : cases) {
        SessionMemberTable table{{"5", c.filed}};
        std::vector<std::vector<std::string>> joined;
        while (const auto session = nextRecordingSession(table)) {
            joined.push_back(files(*session));
            removeJoinedSession(table, *session);
        }
        EXPECT_EQ(joined, c.sessions) << c.name;
    }
}

TEST(RecordingSessions, SessionsOfAllCodesGoByTheirStart)
{
    // Sessions under different codes come out by start, so a negative start comes first.
    SessionMemberTable table{{"1", {member("1", 0, true, 500, "late")}},
                             {"2", {member("2", 0, true, 100, "early")}},
                             {"3", {member("3", 0, true, -5, "negative")}}};
    std::vector<std::string> order;
    while (const auto session = nextRecordingSession(table)) {
        order.push_back(files(*session).front());
        removeJoinedSession(table, *session);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"negative", "early", "late"}));
}
