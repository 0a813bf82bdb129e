/*
 * Checks that applying a localization key sets a label's text, a line edit's placeholder or a
 * button's text to the key's translation. When no translation exists, the key itself is shown.
 * When no key is given, each control gets its own fixed text.
 */
#include "shell/controls/LocKey.h"

#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(LocKey, ControlsTakeTheKeysTextTheKeyItselfOrTheirStandIn)
{
    const test::LanguageScope english("en");
    QLabel field;
    QLineEdit secure;
    QPushButton button;

    shell::applyLocKey(field, "Dialog_OK");
    shell::applyLocKey(secure, "Dialog_OK");
    shell::applyLocKey(button, "Dialog_OK");
    EXPECT_EQ(field.text(), shell::localized("Dialog_OK"));
    EXPECT_EQ(secure.placeholderText(), shell::localized("Dialog_OK"));
    EXPECT_EQ(button.text(), shell::localized("Dialog_OK"));
    // Ensures "Dialog_OK" really translates in English, so the equalities above do not compare a
    // key with itself.
    EXPECT_NE(button.text(), QStringLiteral("Dialog_OK"));

    shell::applyLocKey(button, "No_such_key");
    EXPECT_EQ(button.text(), QStringLiteral("No_such_key"));

    shell::applyLocKey(field, std::nullopt);
    shell::applyLocKey(secure, std::nullopt);
    shell::applyLocKey(button, std::nullopt);
    EXPECT_EQ(field.text(), QStringLiteral("UnKnownLocalizedText"));
    EXPECT_EQ(secure.placeholderText(), QStringLiteral("UnKnownPlaceHolder"));
    EXPECT_EQ(button.text(), QStringLiteral("Button"));

    const test::LanguageScope korean("ko");
    shell::applyLocKey(button, "Dialog_OK");
    EXPECT_EQ(button.text(), shell::localized("Dialog_OK"));
}
