/*
 * Table tests of two launch rules: the user-id menu item's title, derived from the stored
 * terms-services answer, and whether an account name with a readable login entry leads to the main
 * view.
 */
#include "app/LaunchRules.h"

#include <gtest/gtest.h>

using namespace quorvel::app;

TEST(LaunchRules, TheUserIdItemsTitleFollowsTheTermsServicesAnswer)
{
    const struct {
        std::optional<std::string> stored;
        std::optional<QString> title;  // nothing: the item keeps its title
    } cases[] = {
        {R"({"userid":"u-7"})", QStringLiteral("User ID: u-7")},
        {R"({"userid":""})", QStringLiteral("User ID: ")},
        {R"({"userid":7})", std::nullopt},
        {R"({"userid":null})", std::nullopt},
        {R"({"id":"u-7"})", QStringLiteral("Not Authorized User")},
        {R"(["userid"])", QStringLiteral("Not Authorized User")},
        {"not json", QStringLiteral("Not Authorized User")},
        {"", QStringLiteral("Not Authorized User")},
        {std::string(100000, '['), QStringLiteral("Not Authorized User")},
        {std::nullopt, QStringLiteral("Not Authorized User")},
    };
    // The trace shows at most 20 characters, which keeps the 100000-bracket case short, and shows
    // "(none)" for nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(userIdMenuTitle(c.stored), c.title) << c.stored.value_or("(none)").substr(0, 20);
}

TEST(LaunchRules, OnlyASignedInAccountWithAReadableEntryRoutesToTheMainView)
{
    EXPECT_FALSE(routesToMainView("", true));
    // "Guest" is refused but "guest" is accepted, so the comparison is case sensitive.
    EXPECT_FALSE(routesToMainView("Guest", true));
    EXPECT_TRUE(routesToMainView("guest", true));
    EXPECT_TRUE(routesToMainView("u1", true));
    EXPECT_FALSE(routesToMainView("u1", false));
}
