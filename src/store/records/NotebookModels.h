#pragma once

#include "store/db/Model.h"
#include "store/notebooks/NotebookDefinition.h"

// The tables of the notebook definitions. The program reads definitions from pgdef documents and
// keeps them in memory; the tables belong to the database's schema and stay empty.
namespace quorvel::store {

template <>
struct Model<NoteData> {
    static const Table<NoteData>& table();
};

template <>
struct Model<PageData> {
    static const Table<PageData>& table();
};

template <>
struct Model<SymbolData> {
    static const Table<SymbolData>& table();
};

} // namespace quorvel::store
