/*
 * Lays out notebook definitions in the database. NoteData is a table keyed by id whose pageList
 * and symbolList are stored as child lists, while PageData and SymbolData also get tables of their
 * own. The page and symbol column sets each come from one function, so a list and its stand-alone
 * table share the same columns. Each table is built once in a function-local static and handed out
 * by reference.
 */
#include "store/records/NotebookModels.h"

namespace quorvel::store {
namespace {

// A page's stored properties: the page table and a notebook's page list hold the same.
std::vector<Column<PageData>> pageColumns()
{
    using P = PageData;
    // Order matters: column c binds to insert parameter c + 1 and reads from result column c, so a
    // new property goes in once here for both the table and the list.
    return {
        column("id", &P::id),
        column("pageId", &P::pageId),
        column("x1", &P::x1),
        column("y1", &P::y1),
        column("x2", &P::x2),
        column("y2", &P::y2),
        column("crop_margin_left", &P::crop_margin_left),
        column("crop_margin_right", &P::crop_margin_right),
        column("crop_margin_top", &P::crop_margin_top),
        column("crop_margin_bottom", &P::crop_margin_bottom),
        column("bg_disabled", &P::bg_disabled),
    };
}

// A symbol's stored properties; whether it is checked or enabled lives in memory only.
std::vector<Column<SymbolData>> symbolColumns()
{
    using S = SymbolData;
    return {
        column("id", &S::id),
        column("page", &S::page),
        column("pageId", &S::pageId),
        column("cmdName", &S::cmdName),
        column("cmdAction", &S::cmdAction),
        column("cmdParam", &S::cmdParam),
        column("x", &S::x),
        column("y", &S::y),
        column("width", &S::width),
        column("height", &S::height),
    };
}

} // namespace

// Each list is saved after the notebook row on insert, and on removal its rows are deleted by
// owner before the row, as Objects.h does it.
const Table<NoteData>& Model<NoteData>::table()
{
    using N = NoteData;
    // The paper size is worked out from the pages when a notebook is shown; it is not stored.
    static const Table<N> table = Table<N>("NoteData",
                                           {
                                               column("id", &N::id),
                                               column("version", &N::version),
                                               column("title", &N::title),
                                               column("section", &N::section),
                                               column("owner", &N::owner),
                                               column("book", &N::book),
                                               column("startPage", &N::startPage),
                                               column("segmentId", &N::segmentId),
                                           },
                                           "id")
                                      .list("pageList", &N::pageList, pageColumns())
                                      .list("symbolList", &N::symbolList, symbolColumns());
    return table;
}

const Table<PageData>& Model<PageData>::table()
{
    static const Table<PageData> table =
        Table<PageData>("PageData", pageColumns(), "id").index("PageData_pageId", "(pageId)");
    return table;
}

const Table<SymbolData>& Model<SymbolData>::table()
{
    // Built without a primary key, so rows are ordered by rowid for first and last, and remove on
    // a symbol records a failure.
    static const Table<SymbolData> table = Table<SymbolData>("SymbolData", symbolColumns()).index("SymbolData_id", "(id)");
    return table;
}

} // namespace quorvel::store
