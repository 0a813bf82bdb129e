/*
 * Derives a page's cropped area from its full size and four margin insets. That area is then used
 * to map symbol rectangles to fractions of it, or to a view of a given size. The arithmetic runs
 * in float, like the stored fields, before it is widened to double.
 */
#include "store/notebooks/NotebookDefinition.h"

#include <cmath>

namespace quorvel::store {

namespace {
// Used when a page has no cropped width: an A4 page in points with a 13 mm margin.
constexpr Rect kDefaultCropRect{36.85, 36.85, 595.275, 841.889};
} // namespace

float PageData::croppedWidth() const
{
    return (x2 - crop_margin_left) - crop_margin_right;
}

float PageData::croppedHeight() const
{
    return (y2 - crop_margin_top) - crop_margin_bottom;
}

std::optional<double> PageData::croppedAspectRatio() const
{
    if (!(x2 > 0 && y2 > 0))
        return std::nullopt;
    return static_cast<double>(croppedWidth() / croppedHeight());
}

std::optional<Rect> PageData::normalizedRect(const SymbolData& symbol) const
{
    if (!(symbol.x > 0 && symbol.y > 0 && symbol.width > 0 && symbol.height > 0 && x2 > 0 && y2 > 0))
        return std::nullopt;
    const float cw = croppedWidth();
    const float ch = croppedHeight();
    // Positions are shifted by the top and left margins. With a left margin of 50, a cropped width
    // of 500 and a symbol x of 100, x becomes (100-50)/500 = 0.1.
    return Rect{(symbol.x - crop_margin_left) / cw, (symbol.y - crop_margin_top) / ch,
                symbol.width / cw, symbol.height / ch};
}

std::optional<Rect> PageData::scaledRect(const SymbolData& symbol, double width, double height) const
{
    const auto normalized = normalizedRect(symbol);
    if (!normalized)
        return std::nullopt;
    return Rect{normalized->x * width, normalized->y * height, std::fabs(normalized->width) * width,
                std::fabs(normalized->height) * height};
}

Rect PageData::cropRect() const
{
    const Rect rect{crop_margin_left, crop_margin_top, croppedWidth(), croppedHeight()};
    // Only a width of exactly 0 selects the default.
    return rect.width == 0 ? kDefaultCropRect : rect;
}

float PageData::fitScale(double width, double height) const
{
    const double w = width / croppedWidth();
    const double h = height / croppedHeight();
    // The smaller factor fits the whole cropped page in the view. A 500 by 800 page in a 1000 by
    // 1000 view gives 2 and 1.25, so the result is 1.25.
    return static_cast<float>(h < w ? h : w);
}

} // namespace quorvel::store
