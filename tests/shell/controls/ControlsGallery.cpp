// The program's own controls in the gallery: each colour button at rest, pressed and disabled, the
// hover buttons, the scrollers and the toast.
#include "gallery/Gallery.h"
#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Scrollers.h"
#include "shell/controls/Theme.h"
#include "shell/window/ToastMessageView.h"

#include <QGridLayout>
#include <QLabel>

using namespace quorvel::shell;

namespace {

// Builds a sheet over the #Bg1 background. Rows 0 to 2 hold the blue, white and black buttons, row
// 3 the underline and help buttons, columns 3 and 4 the scrollers over rows 0 to 3, and row 4 the
// toast across all five columns. The layout parents every widget to the sheet, whose ownership
// passes to the caller.
QWidget* controls()
{
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, *Theme::color("#Bg1"));
    sheet->setPalette(palette);
    auto* grid = new QGridLayout(sheet);
    const QString texts[] = {localized("PenRegister_connect"), localized("PenRegister_rescan"), localized("PenRegister_close")};
    for (int row = 0; row < 3; ++row) {
        ColorButton* buttons[] = {new BlueButton(texts[row]), new WhiteButton(texts[row]), new BlackButton(texts[row])};
        for (int column = 0; column < 3; ++column) {
            ColorButton* button = buttons[column];
            // Row 1 is held down and row 2 disabled, so each column shows one kind at rest,
            // pressed and disabled.
            button->setDown(row == 1);
            button->setEnabled(row != 2);
            grid->addWidget(button, row, column);
        }
    }
    auto* underline = new NoBorderAddBottomLayerButton(localized("LeftPanel_FAQ"));
    auto* help = new OnlyCursorChangeButton;
    help->setIcon(*Theme::icon("ic-help"));
    grid->addWidget(underline, 3, 0);
    grid->addWidget(help, 3, 1);
    auto* quorvel = new QuorvelScroller;
    auto* setting = new SettingScroller;
    for (FlatScroller* scroller : {static_cast<FlatScroller*>(quorvel), static_cast<FlatScroller*>(setting)}) {
        // Range 0 to 100 with page 30 and value 20 keeps the knob off either end, so track shows
        // on both sides of it.
        scroller->setRange(0, 100);
        scroller->setPageStep(30);
        scroller->setValue(20);
        scroller->setFixedSize(12, 120);
    }
    grid->addWidget(quorvel, 0, 3, 4, 1);
    grid->addWidget(setting, 0, 4, 4, 1);
    auto* toast = new ToastMessageView;
    toast->toastMessageTextField()->setText(localized("PenRegister_searching"));
    grid->addWidget(toast, 4, 0, 1, 5);
    return sheet;
}

} // namespace

QUORVEL_GALLERY_VIEW("controls", controls, QSize(460, 260));
