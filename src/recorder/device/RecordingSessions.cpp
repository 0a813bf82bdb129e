/*
 * Groups filed recording-session members into sessions and picks the one to join next. For each
 * code, a copy of the members is ordered by the start time in their m4a names and cut into
 * sessions. The earliest session over all codes wins, and its members are then put in sequence
 * order. After the join, removeJoinedSession takes exactly those members out of the table.
 */
#include "recorder/device/RecordingSessions.h"

#include "recorder/device/RecordingNames.h"

#include <algorithm>

namespace quorvel::recorder {

namespace {

bool sameMember(const TavoAudioHeaderData& a, const TavoAudioHeaderData& b)
{
    // Three fields together identify a member, so any filed entry identical in all three is
    // removed along with it.
    return a.fullFileName == b.fullFileName && a.audioFileURL == b.audioFileURL
        && a.sequenceNumber == b.sequenceNumber;
}

// The sessions under one code, in start order.
std::vector<RecordingSession> sessionsOf(const std::string& code, const std::vector<TavoAudioHeaderData>& filed)
{
    std::vector<TavoAudioHeaderData> members = filed;
    // The sort is stable, so members with equal starts stay in filed order; members with
    // unreadable starts count as 0 and come first.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return startTimeOfName(a.fullFileName) < startTimeOfName(b.fullFileName);
    });
    std::vector<RecordingSession> sessions;
    bool previousEnded = true;
    for (TavoAudioHeaderData& member : members) {
        // Members A (sequence 0, more follow), B (sequence 1, ends) and C (sequence 1, more
        // follow) give the sessions [A, B] and [C].
        if (previousEnded || member.sequenceNumber == 0) {
            sessions.emplace_back();
            sessions.back().sessionCode = code;
            sessions.back().startTime = startTimeOfName(member.fullFileName);
        }
        previousEnded = member.isEndOfSession;
        // Each new member overwrites this, so it ends up reflecting the session's last member by
        // start time.
        sessions.back().moreFollow = !member.isEndOfSession;
        if (!readableStartOfName(member.fullFileName))
            sessions.back().startIsReadable = false;
        sessions.back().members.push_back(std::move(member));
    }
    return sessions;
}

} // namespace

std::optional<RecordingSession> nextRecordingSession(const SessionMemberTable& table)
{
    std::optional<RecordingSession> earliest;
    for (const auto& [code, filed] : table)
        for (RecordingSession& session : sessionsOf(code, filed))
            if (!earliest || session.startTime < earliest->startTime)
                earliest = std::move(session);
    if (earliest)
        std::stable_sort(earliest->members.begin(), earliest->members.end(),
                         [](const auto& a, const auto& b) { return a.sequenceNumber < b.sequenceNumber; });
    return earliest;
}

void removeJoinedSession(SessionMemberTable& table, const RecordingSession& session)
{
    const auto filed = table.find(session.sessionCode);
    if (filed == table.end())
        return;
    std::erase_if(filed->second, [&](const TavoAudioHeaderData& member) {
        return std::any_of(session.members.begin(), session.members.end(),
                           [&](const TavoAudioHeaderData& joined) { return sameMember(member, joined); });
    });
    if (filed->second.empty())
        table.erase(filed);
}

} // namespace quorvel::recorder
