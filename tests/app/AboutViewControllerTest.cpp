/*
 * Checks the about window's version line and its four link buttons. The controller is driven
 * through a recording opener, so each opened URL can be compared with its localized table entry.
 * The language table is switched partway through to show that both the opened URLs and the button
 * texts follow it.
 */
#include "app/AboutViewController.h"

#include "fakes/RecordingOpener.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorvel;
using app::AboutViewController;

TEST(AboutViewController, TheVersionLineStandsInForMissingTexts)
{
    EXPECT_EQ(AboutViewController::versionLine({}), QStringLiteral("Version 1.0.0.0 (1)"));
    EXPECT_EQ(AboutViewController::versionLine({QStringLiteral("1.0.0"), QStringLiteral("42")}),
              QStringLiteral("Version 1.0.0 (42)"));
    // A missing build alone falls back to "1", while the version text that was given is kept.
    EXPECT_EQ(AboutViewController::versionLine({QStringLiteral("2.1"), std::nullopt}), QStringLiteral("Version 2.1 (1)"));
}

TEST(AboutViewController, ButtonsOpenTheirPageInTheCurrentLanguageAndTheWindowOnlyCloses)
{
    const test::LanguageScope englishTable("en");
    fakes::RecordingOpener opener;
    AboutViewController about(opener, {});
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("versionTextField"))->text(), QStringLiteral("Version 1.0.0.0 (1)"));
    EXPECT_TRUE(about.windowTitle().isEmpty());
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const std::pair<const char*, const char*> buttons[] = {{"termsOfUseButton", "quorvel_termsURL"},
                                                           {"privacyPolicyButton", "quorvel_privacyURL"},
                                                           {"licenseButton", "quorvel_eulaURL"},
                                                           {"openSourceLibraryButton", "quorvel_openSourceURL"}};
    // The buttons are clicked in table order, so opener.opened[i] pairs with buttons[i] in the
    // check below.
    for (const auto& [button, key] : buttons)
        about.findChild<QPushButton*>(QLatin1String(button))->click();
    ASSERT_EQ(opener.opened.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opener.opened[i], QUrl(shell::localized(buttons[i].second))) << buttons[i].second;
    const QUrl english = opener.opened.front();
    EXPECT_EQ(english.scheme(), QStringLiteral("https"));

    // The Korean scope starts while the English one is still alive. The next click looks its URL
    // up again rather than using one taken when the window was made, so it differs from the
    // English URL.
    const test::LanguageScope koreanTable("ko");
    about.findChild<QPushButton*>(QStringLiteral("termsOfUseButton"))->click();
    ASSERT_EQ(opener.opened.size(), 5);
    EXPECT_EQ(opener.opened.back(), QUrl(shell::localized("quorvel_termsURL")));
    EXPECT_NE(opener.opened.back(), english);
    // The buttons follow the switch too.
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The new button text arrives through the event loop, so the text is polled until it
        // matches rather than read once.
        return about.findChild<QPushButton*>(QStringLiteral("termsOfUseButton"))->text() == shell::localized("About_terms");
    }));
}
