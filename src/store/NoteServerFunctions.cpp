/*
 * Reads and writes the note server's notebook records in the default database. Lookups go through
 * findNote by section, owner and note, and each getter has its own answer for a missing notebook.
 * Both save functions go through saveNotes, which runs one write transaction that can first empty
 * the table.
 */
#include "store/DBFunctionForQuorvel.h"

#include "platform/Trace.h"
#include "store/db/DefaultDatabase.h"

namespace quorvel::store {
namespace {

// The first stored record of the notebook, in the database's order.
std::optional<NoteServerNoteData> findNote(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    // The three filters must all match; first() gives nothing when no record matches.
    return objects<NoteServerNoteData>(defaultDatabase())
        .filter("section_id = ?", section)
        .filter("owner_id = ?", owner)
        .filter("note_id = ?", note)
        .first();
}

bool saveNotes(const std::vector<NoteServerNoteData>& notes, bool replacing)
{
    Database* database = defaultDatabase();
    // Without a database nothing is written and the answer is false; a failed removal returns
    // false from the body before anything is added.
    const bool committed = database && database->write([&] {
        if (replacing && !objects<NoteServerNoteData>(*database).removeAll())
            return false;
        return add(*database, std::span<const NoteServerNoteData>(notes));
    });
    if (committed)
        platform::trace("realm note data save finished");
    else if (database)
        platform::trace("realm noteData Saving Error:", database->lastError());
    return committed;
}

} // namespace

std::string getNoteTitle(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    const auto found = findNote(section, owner, note);
    // A missing notebook answers "UNKNOWN" here, an empty thumbnail below and no link for the zip
    // file.
    return found ? found->title : "UNKNOWN";
}

std::string getNoteThumbnail(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    const auto found = findNote(section, owner, note);
    return found ? found->thumbnail : std::string();
}

std::optional<std::string> getNoteZipFileURL(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    const auto found = findNote(section, owner, note);
    return found ? std::optional<std::string>(found->zipfile) : std::nullopt;
}

bool isNoteServerNoteDataExist()
{
    const bool exists = objects<NoteServerNoteData>(defaultDatabase()).count() != 0;
    platform::trace(exists ? "노트 데이터 있다" : "노트 데이터 없다");
    return exists;
}

bool addNoteServerNoteDataToDB(const std::vector<NoteServerNoteData>& notes)
{
    return saveNotes(notes, false);
}

bool replaceNoteServerNoteData(const std::vector<NoteServerNoteData>& notes)
{
    return saveNotes(notes, true);
}

} // namespace quorvel::store
