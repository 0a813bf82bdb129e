/*
 * Borderless push buttons whose only extra behaviour is on hover. Both classes share
 * makeBorderless for a flat, transparent look. The underline button draws a line through
 * addBorderLines when the pointer enters and removes it when it leaves, in both cases only while
 * enabled, and changeEvent keeps its cursor in step with its enabled state. The other button sets
 * a hand cursor on entering and picks its tooltip by object name each time the pointer enters.
 */
#include "shell/controls/HoverButtons.h"

#include "shell/controls/BorderLines.h"
#include "shell/Localization.h"

#include <QEnterEvent>

namespace quorvel::shell {
namespace {

// The style sheet drops border and background so only the text and the hover effects show;
// Qt::TabFocus lets the keyboard reach the button while clicks give it no focus.
void makeBorderless(QPushButton& button)
{
    button.setFlat(true);
    button.setFocusPolicy(Qt::TabFocus);
    button.setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 4px; }"));
}

} // namespace

NoBorderAddBottomLayerButton::NoBorderAddBottomLayerButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    makeBorderless(*this);
    setCursor(Qt::PointingHandCursor);
}

void NoBorderAddBottomLayerButton::setContentTintColor(std::optional<QColor> color)
{
    // tint_ is kept for the line colour in enterEvent; with nullopt only the stored tint changes,
    // and the palette's ButtonText stays as it was.
    tint_ = color;
    QPalette colors = palette();
    if (tint_)
        colors.setColor(QPalette::ButtonText, *tint_);
    setPalette(colors);
}

void NoBorderAddBottomLayerButton::enterEvent(QEnterEvent* event)
{
    // The line goes on the RectEdge::minY edge, 0.5 wide, in the tint, or grey when no tint is
    // set.
    if (isEnabled())
        addBorderLines(*this, {RectEdge::minY}, tint_.value_or(QColor(Qt::gray)), 0.5);
    QPushButton::enterEvent(event);
}

void NoBorderAddBottomLayerButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        removeBorderLines(*this);
    QPushButton::leaveEvent(event);
}

void NoBorderAddBottomLayerButton::changeEvent(QEvent* event)
{
    // Keeps the cursor matching the state, so a button disabled under the pointer stops showing a
    // hand.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPushButton::changeEvent(event);
}

OnlyCursorChangeButton::OnlyCursorChangeButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    makeBorderless(*this);
}

void OnlyCursorChangeButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    // Enabled or not, the help text follows the name.
    if (objectName() == QLatin1String("ombrithHelpButton"))
        setToolTip(localized("LeftPanel_ombrithHelpButton_toolTip"));
    else if (objectName() == QLatin1String("synchronizeHelpButton"))
        setToolTip(localized("Setting_synchronizeHelpButton_toopTip"));
    QPushButton::enterEvent(event);
}

void OnlyCursorChangeButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        setCursor(Qt::ArrowCursor);
    QPushButton::leaveEvent(event);
}

} // namespace quorvel::shell
