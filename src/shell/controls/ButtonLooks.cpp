#include "shell/controls/ButtonLooks.h"

namespace quorvel::shell {
namespace {

struct KindColors {
    std::string_view background;
    std::string_view tint;
};

KindColors colorsOf(ColorButtonKind kind)
{
    switch (kind) {
    case ColorButtonKind::blue: return {"#Btn3", "#Bg2"};
    case ColorButtonKind::white: return {"#Bg2", "#F1"};
    case ColorButtonKind::black: return {"#Btn2", "#Bg2"};
    }
    return {};
}

// The border the button's own drawing leaves: none, a grey frame, or (black) whatever hover left.
ColorButtonLook restingLook(ColorButtonKind kind)
{
    const KindColors colors = colorsOf(kind);
    ColorButtonLook look;
    look.background = colors.background;
    look.tint = colors.tint;
    if (kind == ColorButtonKind::white) {
        look.borderWidth = 1.0;
        look.borderColor = "#L2";
    }
    return look;
}

} // namespace

ColorButtonLook colorButtonLook(ColorButtonKind kind, ColorButtonState state)
{
    ColorButtonLook look = restingLook(kind);
    if (!state.enabled) {
        // Hover is ignored; the white button keeps its grey frame.
        look.background = "#Btn4";
        look.tint = "#Bg2";
        return look;
    }
    look.pointingHand = state.hovered;
    if (state.pressed) {
        look.background = "#Black10%";
        look.borderWidth = 1.0;
        look.borderColor = "#LNB_L1";
        return look;
    }
    switch (kind) {
    case ColorButtonKind::blue:
    case ColorButtonKind::white:
        // Hover colours the border until the next drawing, which a press brings.
        if (state.hovered && !state.pressedSinceEntered) {
            look.borderWidth = 1.0;
            look.borderColor = "#LNB_L1";
        }
        break;
    case ColorButtonKind::black:
        // Drawing resets the background but never the border: that goes only when the pointer leaves.
        if (state.hovered && !state.pressedSinceEntered)
            look.background = "#Btn3";
        if (state.hovered || state.pressedSinceEntered) {
            look.borderWidth = 1.0;
            look.borderColor = "#LNB_L1";
        }
        break;
    }
    return look;
}

} // namespace quorvel::shell
