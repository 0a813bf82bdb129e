/*
 * Tests OfflineDataHelper against a hub with one registered fake pen. A page-list request for a
 * note list reaches only the pen whose MAC matches, with one request per note in list order. The
 * helper's append closure adds entries to its state while the helper lives and can still be called
 * after the helper is released.
 */
#include "pen/hub/HubTestSupport.h"

#include "pen/hub/OfflineDataHelper.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"

#include <gtest/gtest.h>

using namespace quorvel::pen;
using namespace quorvel::pen::testing;

TEST(OfflineDataHelper, AsksARegisteredPenForThePagesOfEachNoteInOrder)
{
    // The hub needs only a profile helper here; the first argument is left null.
    const auto hub = std::make_shared<ZorPenHelper>(nullptr, std::make_shared<PenProfileHelper>());
    const auto transport = std::make_shared<FakeTransport>();
    const auto parser = std::make_shared<FakeParser>();
    hub->registerPen(transport->macAddress(), PenLink{transport, parser, ""});
    const auto helper = std::make_shared<OfflineDataHelper>(hub);

    OfflineNoteList list;
    list.notes = {{3, 27, 600}, {3, 27, 601}};
    helper->requestOfflinePageListsOfPens(list, "a1b2c3d4e5f6");
    EXPECT_EQ(parser->calls(), (std::vector<std::string>{"pageList 3.27.600", "pageList 3.27.601"}));

    // No pen is registered under this MAC, so no new request is recorded and the count stays at 2.
    helper->requestOfflinePageListsOfPens(list, "0a0b0c0d0e0f");
    EXPECT_EQ(parser->calls().size(), 2u);
}

TEST(OfflineDataHelper, CollectsPageListsWhileItLives)
{
    // An empty hub reference is enough because these steps never reach a pen.
    auto helper = std::make_shared<OfflineDataHelper>(std::weak_ptr<ZorPenHelper>());
    EXPECT_TRUE(helper->state().isOfflinePagesAdded);
    const auto append = helper->appendOfflineListEntry();
    OfflinePageList pages;
    pages.note = 600;
    pages.page = {1, 2};
    append(pages, "a1b2c3d4e5f6");
    // Appending the same page list twice gives two entries; duplicates are not merged.
    append(pages, "a1b2c3d4e5f6");
    EXPECT_EQ(helper->state().offlinePageList.size(), 2u);

    helper.reset();
    // This test only requires that the call returns once the helper is gone.
    append(pages, "a1b2c3d4e5f6"); // nothing left to append to
}
