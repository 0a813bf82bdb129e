/*
 * Maps pen records to their table, keyed by penNumber, and offers two helpers: incrementID reads
 * the next free number from the default database, and description writes every field as one line
 * of text.
 */
#include "store/records/MyPenListData.h"

#include "store/db/DefaultDatabase.h"
#include "store/records/Objects.h"

namespace quorvel::store {

const Table<MyPenListData>& Model<MyPenListData>::table()
{
    using P = MyPenListData;
    static const Table<P> table("MyPenListData",
                                {
                                    column("penNumber", &P::penNumber),
                                    column("mac", &P::mac),
                                    column("account", &P::account),
                                    column("subName", &P::subName),
                                    column("isConnected", &P::isConnected),
                                    column("uuidString", &P::uuidString),
                                },
                                "penNumber");
    return table;
}

std::int64_t MyPenListData::incrementID()
{
    // Ascending order with last gives the highest number, reading only that column; an empty table
    // gives nothing, hence 0.
    const auto last = objects<MyPenListData>(defaultDatabase()).sorted("penNumber").only({"penNumber"}).last();
    return last ? last->penNumber + 1 : 0;
}

std::string MyPenListData::description() const
{
    return "MyPenListData { penNumber = " + std::to_string(penNumber) + "; mac = " + mac + "; account = " + account +
           "; subName = " + subName + "; isConnected = " + (isConnected ? "1" : "0") + "; uuidString = " + uuidString +
           "; }";
}

} // namespace quorvel::store
