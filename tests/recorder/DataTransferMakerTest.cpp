/*
 * Checks that registerDataTransferMaker lets StoryboardFactory make the import sheet: a
 * DataTransferDialog tagged "dataTransferVC" that starts in the Made state.
 */
#include "gallery/WidgetTests.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "shell/window/StoryboardFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::recorder;

TEST(DataTransferMaker, TheFactoryMakesTheImportSheetByItsIdentifier)
{
    quorvel::test::widgetApplication();
    shell::StoryboardFactory views;
    registerDataTransferMaker(views);

    const std::unique_ptr<QWidget> made(views.makeDataTransferVC());
    auto* sheet = qobject_cast<DataTransferDialog*>(made.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shell::StoryboardFactory::identifierOf(sheet), "dataTransferVC");
    EXPECT_EQ(sheet->state(), ImportSheetFlow::State::Made);
}
