#pragma once

#include <optional>
#include <string_view>

// How the program's three colour buttons look in each state, by colour names of the theme.
namespace quorvel::shell {

enum class ColorButtonKind { blue, white, black };

struct ColorButtonState {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    // A press was drawn since the pointer last entered or left: the blue and white buttons then
    // lose their hover border, the black one keeps its border until the pointer leaves.
    bool pressedSinceEntered = false;
};

struct ColorButtonLook {
    std::string_view background;
    std::string_view tint;  // text and image colour
    double borderWidth = 0;
    std::optional<std::string_view> borderColor;  // none: no border
    bool pointingHand = false;                    // the cursor over the button
    friend bool operator==(const ColorButtonLook&, const ColorButtonLook&) = default;
};

ColorButtonLook colorButtonLook(ColorButtonKind kind, ColorButtonState state);

} // namespace quorvel::shell
