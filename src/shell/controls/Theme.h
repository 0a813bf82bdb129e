#pragma once

#include <QColor>
#include <QIcon>

#include <optional>
#include <string_view>
#include <vector>

// The program's colours and images by their names ("#Bg1", "ic-connect", ...). An unknown name gives
// none: each caller applies its own fallback (no colour, black, the system blue, ...).
namespace quorvel::shell {

class Theme {
public:
    static std::optional<QColor> color(std::string_view name);
    static std::optional<QIcon> icon(std::string_view name);  // SVG of our own, resources/icons/<name>.svg

    static std::vector<std::string_view> colorNames();
    static std::vector<std::string_view> iconNames();
};

} // namespace quorvel::shell
