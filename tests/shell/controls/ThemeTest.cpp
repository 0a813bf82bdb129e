// Every colour and image the views name, and nothing for an unknown name.
#include "gallery/WidgetTests.h"
#include "shell/controls/Theme.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::shell;

TEST(Theme, KnowsEveryColourTheViewsName)
{
    for (const char* name : {"#Apple_Blue", "#Bg1", "#Bg2", "#Bg3", "#Black10%", "#Btn2", "#Btn3", "#Btn4", "#F1", "#F3", "#F4", "#L1",
                             "#L2", "#LNB_Bg1", "#LNB_Bg2", "#LNB_F2", "#LNB_F3", "#LNB_L1"}) {
        const auto color = Theme::color(name);
        ASSERT_TRUE(color) << name;
        EXPECT_TRUE(color->isValid()) << name;
    }
    // #Black10% must be translucent, with alpha below 255.
    EXPECT_LT(Theme::color("#Black10%")->alpha(), 255);
    EXPECT_FALSE(Theme::color("#Nope"));
    // Lookup is by the whole name, so "Bg1" without its '#' is unknown.
    EXPECT_FALSE(Theme::color("Bg1"));
}

TEST(Theme, DrawsEveryImageTheViewsName)
{
    test::widgetApplication();
    // The list grows to 43 names: 15 fixed, 3 numbered for each of 3 prefixes, 2 charging, 11
    // graph steps from 0 to 10, and on/off pairs for 3 boxes (15 + 9 + 2 + 11 + 6).
    std::vector<std::string> names{"ic_statusbar", "ic-connect", "ic-disconnect", "logo-ink-on", "logo-ink-off",
                                   "lnb-cscenter", "ic-sync-error", "ic-help", "btn-play", "btn-pause",
                                   "ic-calibration-target", "btn-firmware-down", "btn-firmware-complete", "ic-firmware-new",
                                   "img-tavo-none"};
    for (const char* prefix : {"ic-connecting-", "ic-battery-s-", "ic-battery-b-"}) {
        for (int i = 1; i <= 3; ++i)
            names.push_back(prefix + std::to_string(i));
    }
    names.insert(names.end(), {"ic-battery-s-charging", "ic-battery-b-charging"});
    for (int i = 0; i <= 10; ++i)
        names.push_back("ic-graph-" + std::to_string(i));
    for (const char* box : {"lnb-smartpen-", "lnb-tavo-", "ic-setting-"}) {
        names.push_back(std::string(box) + "on");
        names.push_back(std::string(box) + "off");
    }
    for (const auto& name : names) {
        const auto icon = Theme::icon(name);
        ASSERT_TRUE(icon) << name;
        const QImage image = icon->pixmap(QSize(32, 32)).toImage();
        ASSERT_FALSE(image.isNull()) << name;
        // An icon counts as drawn once any pixel of its 32 by 32 pixmap has nonzero alpha; the
        // loops stop at the first.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(drawn) << name << " draws nothing";
    }
    // The count must match too, so with every listed name found the theme holds no icon beyond
    // this list.
    EXPECT_EQ(Theme::iconNames().size(), names.size());
    EXPECT_FALSE(Theme::icon("ic-nope"));
    // A relative path and the empty name are refused like an unknown name.
    EXPECT_FALSE(Theme::icon("../icons/ic-connect"));
    EXPECT_FALSE(Theme::icon(""));
}
