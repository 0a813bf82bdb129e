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
    shell::processViews() = {};
    registerDataTransferMaker();

    const std::unique_ptr<QWidget> made(shell::processViews().makeDataTransferVC());
    auto* sheet = qobject_cast<DataTransferDialog*>(made.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shell::StoryboardFactory::identifierOf(sheet), "dataTransferVC");
    EXPECT_EQ(sheet->state(), ImportSheetFlow::State::Made);
    shell::processViews() = {};
}
