/*
 * Specializes the store's Model template for four record types, each declaring only a static
 * table() that returns a const reference to that record type's Table, so code written against
 * Model<T> reaches each record's table.
 */
#pragma once

#include "store/records/ExtensionStrokeData.h"
#include "store/db/Model.h"
#include "store/records/NoteServerNoteData.h"
#include "store/records/OmbrithTypeData.h"
#include "store/records/UserHandleData.h"

namespace quorvel::store {

template <>
struct Model<ExtensionStrokeData> {
    static const Table<ExtensionStrokeData>& table();
};

template <>
struct Model<UserHandleData> {
    static const Table<UserHandleData>& table();
};

template <>
struct Model<NoteServerNoteData> {
    static const Table<NoteServerNoteData>& table();
};

template <>
struct Model<OmbrithTypeData> {
    static const Table<OmbrithTypeData>& table();
};

} // namespace quorvel::store
