#pragma once

#include "store/records/ExtensionStrokeData.h"
#include "store/records/NoteServerNoteData.h"
#include "store/records/Objects.h"
#include "store/records/StoreModels.h"
#include "store/records/UserHandleData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::store {

// One stroke to store, live, from a pen's memory, imported or downloaded.
struct StrokeEntry {
    std::optional<std::string> account;  // none: the signed-in account
    std::string mac;
    std::string noteInfo;  // "section_owner_note_page"
    std::vector<ExtensionDotInfoData> dots;  // in writing order
    std::string dotContainerRectStr;  // cropDotContainerRect(dots)
    std::string ombrithJsonStr;  // link text; empty for none
    std::string startTimeMilliSec;
    std::string endTimeMilliSec;
    std::int64_t penTipColor = kStrokeColorOpaqueBlack;
    bool isSynchronized = false;
};

// The signed-in account ("lastLoginAccount" of the defaults the database was set up with), or "Guest".
std::string lastLoginAccountOrGuest();

// Every write answers whether it committed; a failure is traced and nothing of it is stored.
// Strokes go to their own account, else the signed-in one, and take the next numbers inside
// their write transaction, so writers on any threads never share a number.
bool addStrokeToDB(StrokeEntry entry);
// Stores on realmDB_queue and returns at once; done (optional) runs there with the result.
void addStrokeToDBAsync(StrokeEntry entry, std::function<void(bool committed)> done = {});
// What happens to an entry whose stroke is stored already: one of the same pen, note address
// (page included) and start time, stored before this call.
enum class StoredStroke { addAgain, skip };
// All in one transaction, numbered in list order; an empty list stores nothing and succeeds.
bool addStrokesToDB(std::vector<StrokeEntry> entries, StoredStroke stored = StoredStroke::addAgain);

// What storing a list of new strokes did: all of it committed, or nothing of it.
struct NewStrokesResult {
    bool committed = false;
    std::size_t stored = 0;
    std::size_t skipped = 0;  // the account held them already, or an earlier entry of the list
};
// On the calling thread, in one transaction, for `account` (each entry's own account is not read):
// stores the entries numbered in list order, but skips each whose pen, page and start time (mac,
// noteInfo, startTimeMilliSec) the account already holds or an earlier entry of the list has, so the
// same strokes delivered again add nothing. An empty list commits nothing and succeeds.
NewStrokesResult addNewStrokesToDB(const std::string& account, std::vector<StrokeEntry> entries);
// On the calling thread: how many of the entries `account` holds already, by the same pen, page and
// start time that addNewStrokesToDB skips by (their dots are not read); none when the store cannot tell.
std::optional<std::size_t> countHeldStrokes(const std::string& account, std::span<const StrokeEntry> entries);
// The same on realmDB_queue, for a page the ink store delivers; the commit is durable (on the disk,
// not only in the system's cache) before done runs there.
void addDownloadedStrokesToDB(std::string account, std::vector<StrokeEntry> entries,
                              std::function<void(NewStrokesResult)> done);

// The account's unsynchronised strokes in ascending number, read when walked on this thread.
Results<ExtensionStrokeData> getUnsynchronizedStrokes(std::string_view account);

// What a synchronisation run plans its upload from: the account's unsynchronised strokes without
// their dots (number, page key, start time and link text only), in ascending number; one query.
Results<ExtensionStrokeData> getUnsynchronizedStrokeIndex(std::string_view account);
// The account's strokes of these numbers that are still unsynchronised, with their dots, in ascending
// number; one query, however many numbers.
Results<ExtensionStrokeData> getUnsynchronizedStrokes(std::string_view account, std::span<const std::int64_t> numbers);
// On realmDB_queue, in one transaction: marks the account's strokes of these numbers synchronised.
// done (optional) runs there with the result.
void markStrokesSynchronized(std::string account, std::vector<std::int64_t> numbers,
                             std::function<void(bool committed)> done = {});

// On realmDB_queue: marks the signed-in account's unsynchronised strokes numbered up to until.
void changeStrokeSynchronizeStateToTrueInDB(std::int64_t until, std::function<void(bool committed)> done = {});

// The link text of the linked stroke under a tap at (x, y) on the page, or nothing: a tap answers
// only within 1.0 of a linked stroke's rectangle edge.
std::optional<std::string> getPlayInfoFromExtensionDB(std::string_view account, std::string_view noteInfo, double x,
                                                      double y);

// Notebook records of the note server's list, found by section, owner and note.
std::string getNoteTitle(std::int64_t section, std::int64_t owner, std::int64_t note);  // "UNKNOWN" when absent
std::string getNoteThumbnail(std::int64_t section, std::int64_t owner, std::int64_t note);
std::optional<std::string> getNoteZipFileURL(std::int64_t section, std::int64_t owner, std::int64_t note);
bool isNoteServerNoteDataExist();
// Adds or overwrites by noteNumber; records not in the list stay.
bool addNoteServerNoteDataToDB(const std::vector<NoteServerNoteData>& notes);
// Makes the stored list exactly this one, in one transaction.
bool replaceNoteServerNoteData(const std::vector<NoteServerNoteData>& notes);

// The ink-store handle of an account.
bool isUserHandleDataExist(std::string_view account);
bool saveUserHandleData(std::string account, std::int64_t handleId, std::optional<std::string> scope,
                        std::string dataPointer, std::optional<std::string> expireData, bool isActive,
                        std::string createdAt, std::string modifiedAt);
// The signed-in account's handle; nothing for a guest or without a stored handle.
std::optional<GoogleAccountUserHandleData> getUserHandleDataFromDB();

} // namespace quorvel::store
