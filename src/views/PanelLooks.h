#pragma once

#include <QColor>

#include <optional>
#include <string_view>

class QLabel;
class QVBoxLayout;
class QWidget;

// Small steps the panels use to change a look by the theme's names.
namespace quorvel::views {

// Shows the named image at the label's size and keeps the name in its "imageName" property;
// an unknown name clears the image.
void setImageNamed(QLabel& view, std::string_view name);
// The background a widget fills itself with; none: it draws no background of its own.
void setBackgroundColor(QWidget& view, std::optional<QColor> color);
void setTextColor(QWidget& view, const QColor& color);

// A sheet's frame: its background, a column with the sheets' margins, and at its top the bold title
// above the grey message ("titleTextField" and "messageTextField").
struct SheetLayout {
    QVBoxLayout* column = nullptr;
    QLabel* title = nullptr;
    QLabel* message = nullptr;
};
SheetLayout makeSheetLayout(QWidget& sheet, int spacing);

} // namespace quorvel::views
