#pragma once

#include <QColor>
#include <QSize>

#include <optional>
#include <string>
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

// A label for texts that come from elsewhere (a pen's name, a device's version): shown as plain
// text, never markup, in the theme's colour of that name (black without one).
QLabel* makeTextLabel(QWidget* parent, const char* objectName, int pixelSize, std::string_view colourName,
                      bool bold = false);
// A fixed-size image view with its image centred.
QLabel* makeImageView(QWidget* parent, const char* objectName, QSize size);

// The storage graph for a used share in percent, clamped to 0–100: "ic-graph-0" when empty,
// "ic-graph-1" from 1 to 19, then one more mark for each tenth up to "ic-graph-10".
std::string storageGaugeImage(int usedPercent);

// A sheet's frame: its background, a column with the sheets' margins, and at its top the bold title
// above the grey message ("titleTextField" and "messageTextField").
struct SheetLayout {
    QVBoxLayout* column = nullptr;
    QLabel* title = nullptr;
    QLabel* message = nullptr;
};
SheetLayout makeSheetLayout(QWidget& sheet, int spacing);

} // namespace quorvel::views
