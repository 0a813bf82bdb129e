/*
 * Checks how storageDisplay turns a device's total and free byte counts into the used text, the
 * total text, the percent text and the gauge image name, and that the decimal point stays a point
 * under a German numeric locale.
 */
#include "recorder/panel/StorageDisplay.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace quorvel::recorder;
using quorvel::store::test::TempDir;

TEST(StorageDisplay, BytesBecomeTheTextsAndGaugeOfTheDevicePanel)
{
    // The byte counts are shown in units of 2^30 bytes: 8e9 total is 7.45, and 8e9 - 3.5e9 = 4.5e9
    // used is 4.19. Usage below one unit gets three decimals (4e6 used gives 0.004). The percent
    // is 100 minus the free share cut down: 3.5e9 of 8e9 is 43.75 % free, so 100 - 43 = 57 %.
    const struct {
        double total, free;
        const char* used;
        const char* totalText;
        const char* percent;
        const char* gauge;
    } cases[] = {
        {8e9, 3.5e9, "4.19", "GB / 7.45GB", "57 %", "ic-graph-5"},
        {8e9, 7.996e9, "0.004", "GB / 7.45GB", "1 %", "ic-graph-1"},  // 99.95 % free cuts to 99
        {8e9, 8e9, "0.000", "GB / 7.45GB", "0 %", "ic-graph-0"},
        {8e9, 4e7, "7.41", "GB / 7.45GB", "100 %", "ic-graph-10"},     // under 1 % free
        {8e9, 6.3e9, "1.58", "GB / 7.45GB", "22 %", "ic-graph-2"},
        {0, 0, "0.000", "GB / 0.00GB", "0 %", "ic-graph-0"},            // a size that rounds to nothing
        {4e5, 0, "0.000", "GB / 0.00GB", "0 %", "ic-graph-0"},
    };
    // Each case is checked field by field, so one wrong field does not hide the others.
    for (const auto& c : cases) {
        const StorageDisplay display = storageDisplay(c.total, c.free);
        // The streamed sizes name the failing case, since the table rows carry no names.
        EXPECT_EQ(display.usedText, c.used) << c.total << " " << c.free;
        EXPECT_EQ(display.totalText, c.totalText) << c.total << " " << c.free;
        EXPECT_EQ(display.percentText, c.percent) << c.total << " " << c.free;
        EXPECT_EQ(display.gaugeImage, c.gauge) << c.total << " " << c.free;
    }
}

TEST(StorageDisplay, AGermanLocaleStillWritesPoints)
{
    // The German locale compiled for this test alone: a machine need not have it installed.
    TempDir folder;
    // localedef writes the compiled locale into the temporary folder, and its errors are dropped;
    // a failure skips the test instead of failing it.
    const std::string compile = "localedef -i de_DE -f UTF-8 '" + (folder.path() / "de_DE.UTF-8").string() + "' 2>/dev/null";
    if (std::system(compile.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot compile de_DE";
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    // The current numeric locale is copied into a string, because the pointer setlocale returns
    // may be overwritten by the next call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char decimal[16];
    // A plain snprintf under the same locale proves that the German comma is really in effect;
    // without it, a passing check of usedText could only mean the locale never changed.
    std::snprintf(decimal, sizeof decimal, "%.2f", 4.19);
    const StorageDisplay display = storageDisplay(8e9, 3.5e9);
    // The locale and LOCPATH are put back before the checks, so the other tests in the process see
    // the usual decimal point.
    std::setlocale(LC_NUMERIC, before.c_str());
    ::unsetenv("LOCPATH");
    EXPECT_STREQ(decimal, "4,19") << "the locale is not in effect";
    EXPECT_EQ(display.usedText, "4.19");
    EXPECT_EQ(display.totalText, "GB / 7.45GB");
}
