/*
 * Specialises Model for four record types, each with a static table() that gives a constant
 * reference to that type's Table.
 */
#pragma once

#include "store/ExtensionStrokeData.h"
#include "store/Model.h"
#include "store/NoteServerNoteData.h"
#include "store/OmbrithTypeData.h"
#include "store/UserHandleData.h"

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
