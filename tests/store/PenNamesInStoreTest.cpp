/*
 * Checks that PenNamesInStore reads and renames a pen's sub name only within the given account:
 * the same pen address under another account keeps its own name, and an account without the pen
 * gets an empty name.
 */
#include "store/PenNamesInStore.h"
#include "store/RegisteredPens.h"

#include "store/StoreFixture.h"

#include <gtest/gtest.h>

using namespace quorvel::store;
using namespace quorvel::store::test;

using PenNamesInStoreTest = StoreTest;

TEST_F(PenNamesInStoreTest, ReadsAndRenamesTheAccountsPenRecord)
{
    addMyPen("kim@example.com", "a1b2c3d4e5f6", "Desk pen", true, "uuid-1");
    addMyPen("lee@example.com", "a1b2c3d4e5f6", "Lee's pen", true, "uuid-2");
    PenNamesInStore names;
    EXPECT_EQ(names.getPenSubName("a1b2c3d4e5f6", "kim@example.com"), "Desk pen");
    EXPECT_EQ(names.getPenSubName("a1b2c3d4e5f6", "Guest"), "");

    names.changeSubNamePen("a1b2c3d4e5f6", "Blue", "kim@example.com");
    EXPECT_EQ(getPenSubName("a1b2c3d4e5f6", "kim@example.com"), "Blue");
    EXPECT_EQ(getPenSubName("a1b2c3d4e5f6", "lee@example.com"), "Lee's pen");
}
