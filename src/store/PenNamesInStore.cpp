/*
 * Forwards the pen-profile reader's sub-name calls to the store's registered-pen functions;
 * changeSubNamePen drops the store's result.
 */
#include "store/PenNamesInStore.h"

#include "store/RegisteredPens.h"

namespace quorvel::store {

std::string PenNamesInStore::getPenSubName(std::string_view macAddress, std::string_view account)
{
    return store::getPenSubName(macAddress, account);
}

void PenNamesInStore::changeSubNamePen(std::string_view macAddress, std::string_view subName, std::string_view account)
{
    store::changeSubNamePen(macAddress, subName, account);
}

} // namespace quorvel::store
