/*
 * Covers the program's link scheme and the messages passed to a running instance. quorvelURL
 * accepts only links of the quorvel scheme, and authorizeRequest takes the code, state and host
 * from one. quorvelURLArgument picks such a link out of the start arguments. Requests are written
 * as one "activate" or "open <link>" line and parsed back, and the parser rejects anything else.
 */
#include "app/InstanceRequest.h"
#include "app/UrlScheme.h"

#include <gtest/gtest.h>

using namespace quorvel::app;

// The first "code" key decides the result: an empty or bare first code gives no request, even when
// a later code has a value. Values are percent-decoded, so a%2Fb%20c becomes "a/b c". The scheme
// and host match in any case and the host is lower-cased, but key names match exactly. A missing
// state or host gives an empty string.
TEST(UrlScheme, TheFirstCodeWithAValueGoesWithTheFirstStateAndTheHost)
{
    const struct {
        const char* link;
        std::optional<AuthorizeRequest> expected;
    } cases[] = {
        {"quorvel://login?state=x&code=abc", AuthorizeRequest{"abc", "x", "login"}},
        {"quorvel://login?code=abc&state=S", AuthorizeRequest{"abc", "S", "login"}},
        {"Quorvel://Login?code=a%2Fb%20c&state=s1&state=s2&code=second", AuthorizeRequest{"a/b c", "s1", "login"}},
        {"quorvel://?code=abc", AuthorizeRequest{"abc", "", ""}},
        {"quorvel://login?code=&code=z", std::nullopt},
        {"quorvel://login?code&code=z", std::nullopt},
        {"quorvel://login?Code=abc", std::nullopt},
        {"quorvel://login?codes=abc", std::nullopt},
        {"quorvel://", std::nullopt},
        {"quorvel://login", std::nullopt},
        {"quorvel://login?", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QUrl> url = quorvelURL(QString::fromLatin1(c.link));
        // Every link in the table must pass the scheme check first; the assertion stops the test
        // if one does not, since dereferencing an empty optional would be undefined.
        ASSERT_TRUE(url) << c.link;
        EXPECT_EQ(authorizeRequest(*url), c.expected) << c.link;
    }
}

TEST(UrlScheme, OnlyLinksOfTheProgramsSchemeAreTaken)
{
    for (const char* other : {"https://quorvel.app/?code=abc", "quorvel", "", "--some-option", "quorvel-x://y"})
        EXPECT_EQ(quorvelURL(QString::fromLatin1(other)), std::nullopt) << other;
    // The first argument is the program's own name and is skipped. Options are passed over, and
    // only the first quorvel link is returned.
    EXPECT_EQ(quorvelURLArgument({"quorvel"}), std::nullopt);
    EXPECT_EQ(quorvelURLArgument({"quorvel", "-x", "quorvel://a?code=1", "quorvel://b"}),
              QUrl(QStringLiteral("quorvel://a?code=1")));
    // The program's own name is never taken for a link.
    EXPECT_EQ(quorvelURLArgument({"quorvel://x"}), std::nullopt);
}

TEST(InstanceRequests, LinesRoundTripAndAnythingElseIsDropped)
{
    const InstanceRequest open{InstanceRequest::Kind::open, QStringLiteral("quorvel://login?code=abc&state=S")};
    EXPECT_EQ(instanceRequestLine(InstanceRequest{}), "activate\n");
    EXPECT_EQ(instanceRequestLine(open), "open quorvel://login?code=abc&state=S\n");
    EXPECT_EQ(parseInstanceRequest("activate"), InstanceRequest{});
    EXPECT_EQ(parseInstanceRequest("open quorvel://login?code=abc&state=S"), open);

    // A link too long for one instance line is not cut; the whole request falls back to a plain
    // activate.
    const QByteArray tooLong = "quorvel://x?code=" + QByteArray(kMaxInstanceLineBytes, 'a');
    EXPECT_EQ(instanceRequestLine({InstanceRequest::Kind::open, QString::fromLatin1(tooLong)}), "activate\n");

    // Parsing is exact: lower-case verbs, a single space, no trailing space, the quorvel scheme
    // only, and no spaces, control bytes or non-ASCII bytes in the link.
    for (const char* bad : {"", "Activate", "activate ", "open", "open ", "open https://x", "open quorvel://a b",
                            "open quorvel://\x01", "quit", "open  quorvel://x"})
        EXPECT_EQ(parseInstanceRequest(QByteArrayView(bad)), std::nullopt) << bad;
    EXPECT_EQ(parseInstanceRequest(QByteArrayView("open quorvel://\xc3\xa9")), std::nullopt);
}

TEST(InstanceRequests, AStartsArgumentsBecomeItsRequest)
{
    EXPECT_EQ(requestFromArguments({"quorvel"}), InstanceRequest{});
    EXPECT_EQ(requestFromArguments({"quorvel", "not a link"}), InstanceRequest{});
    // A link with a space is kept but percent-encoded, so the request line it makes stays free of
    // spaces.
    EXPECT_EQ(requestFromArguments({"quorvel", "quorvel://login?code=a b"}),
              (InstanceRequest{InstanceRequest::Kind::open, QStringLiteral("quorvel://login?code=a%20b")}));
}
