/*
 * Checks PageData geometry: the crop rectangle taken from the page size minus its margins, the
 * aspect ratio of that rectangle, symbol rectangles mapped into the cropped page both as fractions
 * and as view coordinates, and the fit scale. The page helper sets only the far corner x2, y2 and
 * the four margins, so the cropped size is x2 - left - right by y2 - top - bottom.
 */
#include "store/notebooks/NotebookDefinition.h"

#include <gtest/gtest.h>

using quorvel::store::PageData;
using quorvel::store::Rect;
using quorvel::store::SymbolData;

namespace {

PageData page(float x2, float y2, float left = 0, float right = 0, float top = 0, float bottom = 0)
{
    PageData page;
    page.x2 = x2;
    page.y2 = y2;
    page.crop_margin_left = left;
    page.crop_margin_right = right;
    page.crop_margin_top = top;
    page.crop_margin_bottom = bottom;
    return page;
}

SymbolData symbol(float x, float y, float width, float height)
{
    SymbolData symbol;
    symbol.x = x;
    symbol.y = y;
    symbol.width = width;
    symbol.height = height;
    return symbol;
}

} // namespace

TEST(PageGeometry, CropRectFallsBackToTheFixedRectangleOnlyWhenTheCroppedWidthIsZero)
{
    // Both pages have a cropped width of 0 (0, and 20 - 10 - 10), so both get the fixed rectangle.
    EXPECT_EQ(page(0, 0).cropRect(), (Rect{36.85, 36.85, 595.275, 841.889}));
    EXPECT_EQ(page(20, 300, 10, 10, 5, 15).cropRect(), (Rect{36.85, 36.85, 595.275, 841.889}));
    EXPECT_EQ(page(100, 200, 10, 10, 5, 15).cropRect(), (Rect{10, 5, 80, 180}));
    // A width of 100 - 10 - 10 = 80 is kept even though the height is 0, so only the width decides
    // the fallback.
    EXPECT_EQ(page(100, 0, 10, 10).cropRect(), (Rect{10, 0, 80, 0}));
}

TEST(PageGeometry, AspectRatioNeedsAPageWithASize)
{
    EXPECT_FALSE(page(0, 100).croppedAspectRatio());
    // A negative height counts as having no size, just as a zero width does.
    EXPECT_FALSE(page(100, -1).croppedAspectRatio());
    EXPECT_DOUBLE_EQ(*page(100, 200, 10, 10, 5, 15).croppedAspectRatio(), static_cast<double>(80.0f / 180.0f));
}

TEST(PageGeometry, NormalizedRectIsRelativeToTheCroppedPage)
{
    const PageData valid = page(100, 200, 10, 10, 5, 15);
    // The origin is (50 - 10) / 80 = 0.5 and (95 - 5) / 180 = 0.5, and the size is 8 / 80 = 0.1 by
    // 18 / 180 = 0.1.
    const auto rect = valid.normalizedRect(symbol(50, 95, 8, 18));
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->x, static_cast<double>(40.0f / 80.0f));
    EXPECT_DOUBLE_EQ(rect->y, static_cast<double>(90.0f / 180.0f));
    EXPECT_DOUBLE_EQ(rect->width, static_cast<double>(8.0f / 80.0f));
    EXPECT_DOUBLE_EQ(rect->height, static_cast<double>(18.0f / 180.0f));

    // Every coordinate and both page sides must be positive.
    EXPECT_FALSE(valid.normalizedRect(symbol(0, 95, 8, 18)));
    EXPECT_FALSE(valid.normalizedRect(symbol(50, 0, 8, 18)));
    EXPECT_FALSE(valid.normalizedRect(symbol(50, 95, 0, 18)));
    EXPECT_FALSE(page(0, 200).normalizedRect(symbol(50, 95, 8, 18)));
    EXPECT_FALSE(valid.scaledRect(symbol(0, 95, 8, 18), 800, 600));
}

TEST(PageGeometry, ScaledRectStretchesToTheViewWithNonNegativeSizes)
{
    // The normalised 0.5, 0.5, 0.1, 0.1 multiplied by the 800 by 1800 view.
    const auto scaled = page(100, 200, 10, 10, 5, 15).scaledRect(symbol(50, 95, 8, 18), 800, 1800);
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->x, 400, 1e-4);
    EXPECT_NEAR(scaled->y, 900, 1e-4);
    EXPECT_NEAR(scaled->width, 80, 1e-4);
    EXPECT_NEAR(scaled->height, 180, 1e-4);

    // Margins wider than the page give a negative cropped width; the size stays positive.
    const auto flipped = page(10, 200, 20).scaledRect(symbol(5, 5, 5, 5), 100, 100);
    ASSERT_TRUE(flipped);
    EXPECT_DOUBLE_EQ(flipped->x, 150);
    EXPECT_DOUBLE_EQ(flipped->width, 50);
}

TEST(PageGeometry, FitScaleTakesTheSmallerRatioAndTheWidthOnATie)
{
    const PageData cropped = page(100, 200, 10, 10, 5, 15);  // 80 x 180
    // Fitting 80 by 180 into 160 by 900 gives ratios of 2 and 5, and the smaller one, 2, is used.
    EXPECT_FLOAT_EQ(cropped.fitScale(160, 900), 2.0f);
    EXPECT_FLOAT_EQ(cropped.fitScale(800, 360), 2.0f);
    // Both ratios are 2 here, so either side gives the same scale.
    EXPECT_FLOAT_EQ(cropped.fitScale(160, 360), 2.0f);
}
