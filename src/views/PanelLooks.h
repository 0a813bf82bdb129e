#pragma once

#include <QColor>

#include <optional>
#include <string_view>

class QLabel;
class QWidget;

// Small steps the panels use to change a look by the theme's names.
namespace quorvel::views {

// Shows the named image at the label's size and keeps the name in its "imageName" property;
// an unknown name clears the image.
void setImageNamed(QLabel& view, std::string_view name);
// The background a widget fills itself with; none: it draws no background of its own.
void setBackgroundColor(QWidget& view, std::optional<QColor> color);
void setTextColor(QWidget& view, const QColor& color);

} // namespace quorvel::views
