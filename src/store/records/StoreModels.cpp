/*
 * Defines the stored tables of strokes, user handles, server notebook entries and link types, each
 * built once in a function-local static on first call. Strokes are keyed by dataNumber and keep
 * their dot list in one BLOB column, whose custom bind and read functions convert through packDots
 * and unpackDots. Three indexes, two of them partial, serve the stroke queries. Handles are keyed
 * by account and server notes by noteNumber, while link-type rows have no key but an index on id.
 */
#include "store/records/StoreModels.h"

#include "store/records/DotBlob.h"

namespace quorvel::store {

// Columns are read in the order listed, so dataNumber is already set when the dotInfo reader
// passes it to unpackDots for the dot ids. An only() call that lists dotInfo before dataNumber, or
// leaves dataNumber out, reads dots with ids 0-0, 0-1 and so on. The empty-blob default gives a
// stroke no dots, and since 0 is a multiple of 28 nothing is traced.
const Table<ExtensionStrokeData>& Model<ExtensionStrokeData>::table()
{
    using S = ExtensionStrokeData;
    // The dots come last: the other columns then sit before the blob in the row, so queries that
    // skip the dots never walk a long stroke's overflow pages.
    static const Table<S> table = Table<S>(
        "ExtensionStrokeData",
        {
            column("dataNumber", &S::dataNumber),
            column("account", &S::account),
            column("mac", &S::mac),
            column("noteInfo", &S::noteInfo),
            column("ombrithJsonStr", &S::ombrithJsonStr),
            column("dotContainerRectStr", &S::dotContainerRectStr),
            column("startTimeMilliSec", &S::startTimeMilliSec),
            column("writingTime", &S::writingTime),
            column("endTimeMilliSec", &S::endTimeMilliSec),
            column("penTipColor", &S::penTipColor),
            column("isSynchronized", &S::isSynchronized),
            Column<S>{"dotInfo", "BLOB", "NOT NULL DEFAULT x''",
                      [](Statement& s, int i, const S& r) { s.bind(i, packDots(r.dotInfo)); },
                      [](const Statement& s, int c, S& r) { r.dotInfo = unpackDots(s.blob(c), r.dataNumber); }},
        },
        "dataNumber")
        // The tap lookup reads only linked strokes of one page, and only these columns.
        .index("ExtensionStrokeData_linked", "(account, noteInfo, dotContainerRectStr, ombrithJsonStr) "
                                             "WHERE ombrithJsonStr <> ''")
        .index("ExtensionStrokeData_unsynchronized", "(account, dataNumber) WHERE isSynchronized = 0")
        // A note moved from a pen again skips the strokes it stored the first time.
        .index("ExtensionStrokeData_penStroke", "(mac, noteInfo, startTimeMilliSec)");
    return table;
}

const Table<UserHandleData>& Model<UserHandleData>::table()
{
    using H = UserHandleData;
    // With account as the primary key, adding a handle for an account already stored updates that
    // row rather than adding a second one.
    static const Table<H> table("UserHandleData",
                                {
                                    column("account", &H::account),
                                    column("handleId", &H::handleId),
                                    column("scope", &H::scope),
                                    column("dataPointer", &H::dataPointer),
                                    column("expireData", &H::expireData),
                                    column("isActive", &H::isActive),
                                    column("createdAt", &H::createdAt),
                                    column("modifiedAt", &H::modifiedAt),
                                },
                                "account");
    return table;
}

const Table<NoteServerNoteData>& Model<NoteServerNoteData>::table()
{
    using N = NoteServerNoteData;
    // Keyed by noteNumber, the entry's position in its reply, so adding a later reply updates the
    // rows at the same positions.
    static const Table<N> table = Table<N>("NoteServerNoteData",
                                           {
                                               column("noteNumber", &N::noteNumber),
                                               column("di_end_date", &N::di_end_date),
                                               column("di_url", &N::di_url),
                                               column("app_version", &N::app_version),
                                               column("updated", &N::updated),
                                               column("section_id", &N::section_id),
                                               column("note_id", &N::note_id),
                                               column("owner_id", &N::owner_id),
                                               column("thumbnail", &N::thumbnail),
                                               column("thumbnail_size", &N::thumbnail_size),
                                               column("zipfile", &N::zipfile),
                                               column("zipfile_size", &N::zipfile_size),
                                               column("zipimage", &N::zipimage),
                                               column("zipimage_size", &N::zipimage_size),
                                               column("di_file_type", &N::di_file_type),
                                               column("isProduction", &N::isProduction),
                                               column("title", &N::title),
                                               column("can_msk", &N::can_msk),
                                           },
                                           "noteNumber");
    return table;
}

const Table<OmbrithTypeData>& Model<OmbrithTypeData>::table()
{
    using O = OmbrithTypeData;
    // No primary key here: remove on these rows records a failure, and first and last order by
    // rowid.
    static const Table<O> table = Table<O>("OmbrithTypeData",
                                           {
                                               column("id", &O::id),
                                               column("extensionType", &O::extensionType),
                                               column("playId", &O::playId),
                                               column("playTime", &O::playTime),
                                               column("url", &O::url),
                                           })
                                      .index("OmbrithTypeData_id", "(id)");
    return table;
}

} // namespace quorvel::store
