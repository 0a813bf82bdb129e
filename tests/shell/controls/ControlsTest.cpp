// The program's own controls: the colour buttons' looks, hover effects, scrollers, popover
// background, hover cursors and the toast.
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "shell/controls/ButtonLooks.h"
#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/controls/PopoverViews.h"
#include "shell/controls/Scrollers.h"
#include "shell/controls/Theme.h"
#include "shell/window/ToastMessageView.h"
#include "shell/controls/TrackingViews.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// Sends the enter event straight to the widget at (3, 3), so hover handling runs without moving
// the real pointer.
void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// Renders the widget and its children off screen onto a transparent image, so an unpainted pixel
// reads alpha 0 and a translucent fill keeps its own alpha.
QColor pixel(QWidget& widget, QPoint at)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(at);
}

// One expected look: background and tint colour names, border width, and a border colour that is
// absent when there is no border.
struct LookCase {
    const char* name;
    ColorButtonKind kind;
    ColorButtonState state;
    std::string_view background;
    std::string_view tint;
    double borderWidth;
    std::optional<std::string_view> borderColor;
};

} // namespace

TEST(ColorButtonLook, FollowsKindAndState)
{
    using K = ColorButtonKind;
    const std::optional<std::string_view> none;
    // Hovering and pressing give every kind the #LNB_L1 border, and pressing also gives the
    // #Black10% background. After a press the kinds part: blue drops its border, white returns to
    // its grey #L2 frame, and black keeps #LNB_L1 on #Btn2. Disabled buttons take #Btn4 whatever
    // the other flags say.
    const LookCase cases[] = {
        {"blue resting", K::blue, {true, false, false, false}, "#Btn3", "#Bg2", 0, none},
        {"white resting keeps a grey frame", K::white, {true, false, false, false}, "#Bg2", "#F1", 1, "#L2"},
        {"black resting", K::black, {true, false, false, false}, "#Btn2", "#Bg2", 0, none},
        {"blue pressed", K::blue, {true, true, true, true}, "#Black10%", "#Bg2", 1, "#LNB_L1"},
        {"white pressed", K::white, {true, true, true, true}, "#Black10%", "#F1", 1, "#LNB_L1"},
        {"black pressed", K::black, {true, true, true, true}, "#Black10%", "#Bg2", 1, "#LNB_L1"},
        {"blue hovered", K::blue, {true, true, false, false}, "#Btn3", "#Bg2", 1, "#LNB_L1"},
        {"white hovered", K::white, {true, true, false, false}, "#Bg2", "#F1", 1, "#LNB_L1"},
        {"black hovered", K::black, {true, true, false, false}, "#Btn3", "#Bg2", 1, "#LNB_L1"},
        {"blue after a press loses its border", K::blue, {true, true, false, true}, "#Btn3", "#Bg2", 0, none},
        {"white after a press is grey again", K::white, {true, true, false, true}, "#Bg2", "#F1", 1, "#L2"},
        {"black after a press keeps its border", K::black, {true, true, false, true}, "#Btn2", "#Bg2", 1, "#LNB_L1"},
        {"black after the pointer left", K::black, {true, false, false, false}, "#Btn2", "#Bg2", 0, none},
        {"blue disabled ignores hover", K::blue, {false, true, false, false}, "#Btn4", "#Bg2", 0, none},
        {"white disabled", K::white, {false, true, true, false}, "#Btn4", "#Bg2", 1, "#L2"},
        {"black disabled", K::black, {false, true, false, false}, "#Btn4", "#Bg2", 0, none},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorButtonLook look = colorButtonLook(c.kind, c.state);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.tint, c.tint);
        EXPECT_EQ(look.borderWidth, c.borderWidth);
        EXPECT_EQ(look.borderColor, c.borderColor);
        // The pointing hand is expected exactly when the button is both enabled and hovered.
        EXPECT_EQ(look.pointingHand, c.state.enabled && c.state.hovered);
    }
}

TEST(ColorButton, DrawsThePressedLookAndTheHoverBorder)
{
    test::widgetApplication();
    BlueButton button(QStringLiteral("Go"));
    button.resize(100, 32);
    button.setDown(true);
    // Just inside the frame: the border; further in: the pressed overlay on nothing.
    EXPECT_EQ(pixel(button, {0, 16}).rgb(), Theme::color("#LNB_L1")->rgb());
    EXPECT_EQ(pixel(button, {5, 5}).alpha(), Theme::color("#Black10%")->alpha());
    // Releasing brings back the resting #Btn3 fill, and disabling replaces it with #Btn4.
    button.setDown(false);
    EXPECT_EQ(pixel(button, {5, 5}).rgb(), Theme::color("#Btn3")->rgb());
    button.setEnabled(false);
    EXPECT_EQ(pixel(button, {5, 5}).rgb(), Theme::color("#Btn4")->rgb());
}

TEST(ColorButton, BlackKeepsItsBorderAfterAPressUntilThePointerLeaves)
{
    test::widgetApplication();
    BlackButton black(QStringLiteral("Move"));
    BlueButton blue(QStringLiteral("Go"));
    // Both buttons get the same enter and click at their centre, so only the kind decides what
    // stays afterwards.
    for (ColorButton* button : {static_cast<ColorButton*>(&black), static_cast<ColorButton*>(&blue)}) {
        button->resize(100, 32);
        button->show();
        enter(*button);
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 16));
    }
    // After the click, black still has border width 1 on its resting #Btn2, while blue is already
    // back to no border. The leave alone takes black's border and hand cursor away.
    EXPECT_EQ(black.look().borderWidth, 1.0);
    EXPECT_EQ(black.look().background, "#Btn2");
    EXPECT_EQ(blue.look().borderWidth, 0.0);
    leave(black);
    EXPECT_EQ(black.look().borderWidth, 0.0);
    EXPECT_EQ(black.cursor().shape(), Qt::ArrowCursor);
}

TEST(ColorButton, DisabledIgnoresHoverButTheBlueOneSetsTheArrow)
{
    test::widgetApplication();
    BlueButton button(QStringLiteral("Go"));
    button.setEnabled(false);
    enter(button);
    // Entering a disabled blue button leaves the look of the all-false state and the arrow cursor.
    EXPECT_EQ(button.look(), colorButtonLook(ColorButtonKind::blue, {false, false, false, false}));
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
}

TEST(HoverButtons, TheUnderlineGoesWithEverySublineWhenThePointerLeaves)
{
    test::widgetApplication();
    NoBorderAddBottomLayerButton button(QStringLiteral("Service information"));
    button.resize(120, 24);
    enter(button);
    // The first enter adds exactly one child named borderLine. The leave after a second enter must
    // leave none at all.
    ASSERT_EQ(button.findChildren<QWidget*>(QStringLiteral("borderLine")).size(), 1);
    enter(button);
    leave(button);
    EXPECT_TRUE(button.findChildren<QWidget*>(QStringLiteral("borderLine")).isEmpty());
    // The hand cursor stays after the leave; only the underline goes, and a disabled button gets
    // none on enter.
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    button.setEnabled(false);
    enter(button);
    EXPECT_TRUE(button.findChildren<QWidget*>(QStringLiteral("borderLine")).isEmpty());
}

TEST(HoverButtons, HelpTooltipFollowsTheNameEnabledOrNot)
{
    const test::LanguageScope english("en");
    // The tooltip is chosen by object name, and a disabled button still gets it. An unknown or
    // empty name gives an empty tooltip.
    const struct {
        const char* name;
        bool enabled;
        QString tooltip;
    } cases[] = {
        {"ombrithHelpButton", true, localized("LeftPanel_ombrithHelpButton_toolTip")},
        {"synchronizeHelpButton", false, localized("Setting_synchronizeHelpButton_toopTip")},
        {"otherButton", true, QString()},
        {"", true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyCursorChangeButton button;
        button.setObjectName(QLatin1String(c.name));
        button.setEnabled(c.enabled);
        enter(button);
        EXPECT_EQ(button.toolTip(), c.tooltip);
        EXPECT_EQ(button.cursor().shape(), c.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Checks that the English key really translates, so the table above does not pass by comparing
    // a key with itself.
    EXPECT_NE(localized("LeftPanel_ombrithHelpButton_toolTip"), QStringLiteral("LeftPanel_ombrithHelpButton_toolTip"));
}

TEST(TrackingViews, TheGuestGetsNoHandOverATextField)
{
    test::widgetApplication();
    auto defaults = std::make_shared<platform::InMemoryUserDefaults>();
    // The field reads lastLoginAccount from the defaults it is given. With nothing stored,
    // entering shows the hand; once the account is "Guest", entering gives the arrow.
    TrackingTextField field(*defaults, QStringLiteral("link"));
    enter(field);
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
    leave(field);
    defaults->set("lastLoginAccount", std::string("Guest"));
    enter(field);
    EXPECT_EQ(field.cursor().shape(), Qt::ArrowCursor);
    // The box has no such condition: hand on enter, arrow on leave.
    TrackingBox box;
    enter(box);
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
    leave(box);
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
}

TEST(Scrollers, DrawAFlatTrackAndAFourPixelKnobBar)
{
    test::widgetApplication();
    QuorvelScroller quorvel;
    SettingScroller setting;
    for (FlatScroller* scroller : {static_cast<FlatScroller*>(&quorvel), static_cast<FlatScroller*>(&setting)}) {
        scroller->setRange(0, 100);
        scroller->setPageStep(20);
        scroller->resize(14, 200);
    }
    // The knob bar is 4 wide within the scroller's 14, and with range 0 to 100 and page 20 it must
    // have some height.
    const QRect bar = quorvel.knobBarRect();
    ASSERT_EQ(bar.width(), 4);
    ASSERT_GT(bar.height(), 0);
    EXPECT_EQ(pixel(quorvel, bar.center()).rgb(), QColor(Qt::black).rgb());
    // Three pixels right of the bar lies the quorvel scroller's #LNB_Bg2 track.
    EXPECT_EQ(pixel(quorvel, {bar.right() + 3, bar.center().y()}).rgb(), Theme::color("#LNB_Bg2")->rgb());
    // The setting scroller draws its bar in #L2. Its value is never set, and the bottom row at y
    // 199 is expected to be #Bg1 track.
    EXPECT_EQ(pixel(setting, setting.knobBarRect().center()).rgb(), Theme::color("#L2")->rgb());
    EXPECT_EQ(pixel(setting, {10, 199}).rgb(), Theme::color("#Bg1")->rgb());
}

TEST(PopoverViews, OneBackgroundBelowEverythingFollowingTheWindow)
{
    test::widgetApplication();
    QWidget popover;
    auto* layout = new QVBoxLayout(&popover);
    auto* other = new QLabel(QStringLiteral("above"), &popover);
    auto* content = new PopoverContentView(&popover);
    layout->addWidget(other);
    layout->addWidget(content);
    popover.resize(200, 120);
    popover.show();
    // Hiding and showing the content again must not add a second background.
    content->hide();
    content->show();
    const auto backgrounds = popover.findChildren<PopoverBackgroundView*>();
    ASSERT_EQ(backgrounds.size(), 1);
    EXPECT_EQ(content->backgroundView(), backgrounds.front());
    EXPECT_EQ(popover.children().indexOf(backgrounds.front()), 0) << "lowest of the window's views";
    // The background follows the window's size, 260 by 150 after the resize, and paints #Bg2 into
    // its lower part.
    popover.resize(260, 150);
    EXPECT_EQ(backgrounds.front()->geometry(), QRect(0, 0, 260, 150));
    EXPECT_EQ(pixel(*backgrounds.front(), {130, 140}).rgb(), Theme::color("#Bg2")->rgb());
}

TEST(ToastMessageView, ShowsItsMessageInItsTextField)
{
    test::widgetApplication();
    ToastMessageView toast;
    ASSERT_TRUE(toast.toastMessageTextField());
    ASSERT_TRUE(toast.contentView());
    toast.toastMessageTextField()->setText(QStringLiteral("<b>Saved</b>"));
    EXPECT_EQ(toast.findChild<QLabel*>(QStringLiteral("toastMessageTextField")), toast.toastMessageTextField());
    // Plain text format shows markup such as the <b> tags as written instead of rendering it.
    EXPECT_EQ(toast.toastMessageTextField()->textFormat(), Qt::PlainText);
}
