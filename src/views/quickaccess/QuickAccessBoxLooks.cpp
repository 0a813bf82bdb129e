/*
 * Paints the quick-access column's boxes: a reset to the plain look, the lit look for the one
 * focused box with one-point lines on the strips around it, and the hover underline of the link
 * box. Colours come from the theme by name, with black as the fallback for titles, lines and table
 * backgrounds. showFocusLook resets the boxes and removes every strip's lines before painting, so
 * repeated calls do not pile up borders.
 */
#include "views/quickaccess/QuickAccessBoxLooks.h"

#include "shell/controls/BorderLines.h"
#include "shell/controls/Theme.h"
#include "shell/controls/TrackingViews.h"
#include "views/PanelLooks.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include <QLabel>
#include <QLayout>
#include <QTableView>

namespace quorvel::views {
namespace {
using shell::RectEdge;

// A theme name with no colour gives black instead of an invalid colour.
QColor orBlack(std::string_view name)
{
    return shell::Theme::color(name).value_or(QColor(Qt::black));
}

void setTableBackground(QTableView& table, const QColor& color)
{
    // Sets the whole style sheet, replacing any earlier one on the table, so the last call decides
    // the background.
    table.setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(color.name()));
}

// The views of one focusable box, from the strip above it to the strip below it.
struct BoxViews {
    QWidget* above;
    QWidget* box;
    QLabel* title;
    QLabel* icon;
    std::string_view iconOn;
    std::string_view iconOff;
    QWidget* below;
};

std::array<BoxViews, 3> focusableBoxes(const QuickAccessOutlets& o)
{
    // The order matches indexOf: the Quorvel box is 0, Tavo 1 and the setting box 2. Neighbouring
    // boxes share a strip; the strip below the Quorvel box is the one above the Tavo box.
    return {{{o.aboveQuorvelBoxView, o.smartPenBox, o.smartPenTextField, o.smartPenImageView, "lnb-smartpen-on",
              "lnb-smartpen-off", o.aboveTavoBoxView},
             {o.aboveTavoBoxView, o.tavoBox, o.tavoTextField, o.tavoImageView, "lnb-tavo-on", "lnb-tavo-off",
              o.aboveDividerBoxView},
             {o.aboveSettingBoxView, o.settingBox, o.settingTextField, o.settingImageView, "ic-setting-on",
              "ic-setting-off", o.aboveCSCenterBoxView}}};
}

std::optional<std::size_t> indexOf(FocusedQuickAccessBox box)
{
    switch (box) {
    case FocusedQuickAccessBox::QuorvelBox: return 0;
    case FocusedQuickAccessBox::TavoBox: return 1;
    case FocusedQuickAccessBox::SettingBox: return 2;
    // None has no box, so showFocusLook stops after the reset.
    case FocusedQuickAccessBox::None: break;
    }
    return std::nullopt;
}
} // namespace

void resetQuickAccessBoxes(const QuickAccessOutlets& o)
{
    // Every strip and every box, the CS centre box included, gets the plain background; only the
    // three focusable boxes have a title and an icon to reset.
    const auto background = shell::Theme::color("#LNB_Bg1");
    for (QWidget* view : {o.aboveQuorvelBoxView, static_cast<QWidget*>(o.smartPenBox), o.aboveTavoBoxView,
                          static_cast<QWidget*>(o.tavoBox), o.aboveDividerBoxView, o.aboveSettingBoxView,
                          static_cast<QWidget*>(o.settingBox), o.aboveCSCenterBoxView,
                          static_cast<QWidget*>(o.csCenterBox), o.belowCSCenterBoxView})
        setBackgroundColor(*view, background);
    const QColor title = orBlack("#LNB_F2");
    for (const BoxViews& box : focusableBoxes(o)) {
        setTextColor(*box.title, title);
        setImageNamed(*box.icon, box.iconOff);
    }
    setTableBackground(*o.tableView, orBlack("#LNB_Bg1"));
}

void removeBoxBorderLines(const QuickAccessOutlets& o)
{
    for (QWidget* strip : {o.aboveQuorvelBoxView, o.aboveTavoBoxView, o.aboveDividerBoxView, o.aboveSettingBoxView,
                           o.aboveCSCenterBoxView, o.belowCSCenterBoxView})
        shell::removeBorderLines(*strip);
}

void showFocusLook(const QuickAccessOutlets& o, FocusedQuickAccessBox focused)
{
    resetQuickAccessBoxes(o);
    removeBoxBorderLines(o);
    const auto index = indexOf(focused);
    if (!index)
        return;
    // The lines take the strips' width as it is now: lay the column out first.
    if (QWidget* column = o.smartPenBox->parentWidget(); column && column->layout())
        column->layout()->activate();
    const BoxViews box = focusableBoxes(o)[*index];
    const auto lit = shell::Theme::color("#LNB_Bg2");
    const QColor line = orBlack("#LNB_L1");
    setBackgroundColor(*box.above, lit);
    // The upper strip is lined along its bottom edge and the lower strip along its top edge, so
    // the two lines frame the lit box.
    shell::addBorderLines(*box.above, {RectEdge::maxY}, line, 1.0);
    setBackgroundColor(*box.box, lit);
    // Without a #Bg2 colour, the title keeps the colour it got from the reset.
    if (const auto title = shell::Theme::color("#Bg2"))
        setTextColor(*box.title, *title);
    setImageNamed(*box.icon, box.iconOn);
    setBackgroundColor(*box.below, lit);
    shell::addBorderLines(*box.below, {RectEdge::minY}, line, 1.0);
    // Only the Quorvel box lights the table; any other focus leaves it at the reset colour.
    if (focused == FocusedQuickAccessBox::QuorvelBox)
        setTableBackground(*o.tableView, orBlack("#LNB_Bg2"));
}

void showLinkBoxHover(const QuickAccessOutlets& o, bool entered)
{
    // Leaving removes the cursor and the underline; entering adds a half-point bottom line, white
    // if the theme has no #Bg2.
    if (!entered) {
        o.ombrithBox->unsetCursor();
        shell::removeBorderLines(*o.ombrithTextField);
        return;
    }
    o.ombrithBox->setCursor(Qt::PointingHandCursor);
    shell::addBorderLines(*o.ombrithTextField, {RectEdge::maxY}, shell::Theme::color("#Bg2").value_or(QColor(Qt::white)), 0.5);
}

} // namespace quorvel::views
