#pragma once

#include "recorder/device/TavoRecords.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::recorder {

// Session members filed by their session code, each list in the order the import met them.
using SessionMemberTable = std::map<std::string, std::vector<TavoAudioHeaderData>>;

// One recording session ready to be joined.
struct RecordingSession {
    std::string sessionCode;
    std::vector<TavoAudioHeaderData> members;  // in join order: by sequence number, ties as filed
    std::int64_t startTime = 0;                // the earliest member's start, from its m4a name
    bool startIsReadable = true;               // every member's name gave its start
    bool moreFollow = false;                   // its newest member says more follow: the device holds
                                               // only its start, as a wipe that took its newest members
                                               // first leaves it
    std::string fullFileName;                  // the joined file's m4a name
    std::filesystem::path output;              // where it goes
};

// The session to join next: the earliest of all. The device reuses codes, so within a code the
// members are taken by start time, and a session begins at each sequence number 0 and after each
// file that ends its session (flag other than 0xFF). Members without a readable start count as 0, and
// their session's start is then not readable.
// None when the table is empty. Leaves fullFileName and output to the caller.
std::optional<RecordingSession> nextRecordingSession(const SessionMemberTable& table);

// Removes a joined session's members, and its code once no member is left under it.
void removeJoinedSession(SessionMemberTable& table, const RecordingSession& session);

} // namespace quorvel::recorder
