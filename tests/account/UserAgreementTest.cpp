// The terms-of-use window against the fake common storage service.
#include "account/UserAgreementWindow.h"

#include "account/StartUpGateFixture.h"
#include "gallery/LanguageScope.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace quorvel;
using account::UserAgreementPhase;
using account::test::StartUpGate;
using fakes::FakeHttpResponse;

namespace {

// Where the user id request goes after the last agree.
const QByteArray kEula = "/quorvel/eula";

class UserAgreement : public StartUpGate {
protected:
    // A fresh window is shown for each test; handBacks_ counts hand-backs to the gate and quits_
    // counts quits.
    void SetUp() override
    {
        StartUpGate::SetUp();
        window_ = std::make_unique<account::UserAgreementWindow>(account::UserAgreementWindow::Ports{
            {network_, *configuration_, *defaults_, *alerts_, std::chrono::milliseconds(2000)},
            [this] { ++handBacks_; },
            [this] { ++quits_; }});
        window_->show();
    }
    // The window goes before the fixture's members it was built from.
    void TearDown() override
    {
        window_.reset();
        StartUpGate::TearDown();
    }

    void press(const char* button)
    {
        // Clicks the button found by object name.
        QTest::mouseClick(window_->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    QString shownText() const
    {
        return window_->findChild<QTextBrowser*>(QStringLiteral("agreementTermTextView"))->toPlainText();
    }
    bool nothingStored() const
    {
        return !defaults_->stringForKey("userIdFromAgreementServer") && !defaults_->boolForKey("isUserAgreedTermsOfUse");
    }

    std::unique_ptr<account::UserAgreementWindow> window_;
    int handBacks_ = 0;
    int quits_ = 0;
};

} // namespace

// The first two agrees change only the text and send nothing; the request is silenced before the
// third, so a fourth agree while it hangs must not send a second one.
TEST_F(UserAgreement, ThreeAgreesLeadThroughTheTextsAndAskOnce)
{
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("End-User Licence Agreement")));
    press("agreeButton");
    EXPECT_EQ(window_->flow().phase(), UserAgreementPhase::Terms);
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("Terms of Use")));
    press("agreeButton");
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("Privacy Policy")));
    EXPECT_EQ(server_.received("GET", kEula).size(), 0);
    server_.script("GET", kEula, FakeHttpResponse::silent());
    press("agreeButton");
    press("agreeButton");
    ASSERT_TRUE(waitFor([&] { return server_.received("GET", kEula).size() == 1; }));
    // Settling after the first request shows that no second one follows.
    settle();
    const auto requests = server_.received("GET", kEula);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("appkey"), storage_.appKey);
    EXPECT_EQ(requests[0].header("cmd"), "userid");
    // The flow already counts as agreed while the user id is unanswered, and stays at Privacy.
    EXPECT_TRUE(window_->flow().isUserAgreed());
    EXPECT_EQ(window_->flow().phase(), UserAgreementPhase::Privacy);
}

TEST_F(UserAgreement, TheAnswerIsStoredUnchangedAndTheGateRunsAgain)
{
    // The reply has surrounding spaces, a line break and non-ASCII bytes, and must be stored
    // exactly as received.
    storage_.userIdReply = " {\"userid\" : \"u-3f9a\",\n \"k\": \"\xed\x95\x9c\"} ";
    for (int i = 0; i < 3; ++i)
        press("agreeButton");
    ASSERT_TRUE(waitFor([&] { return handBacks_ == 1; }));
    EXPECT_EQ(defaults_->stringForKey("userIdFromAgreementServer"), storage_.userIdReply.toStdString());
    EXPECT_TRUE(defaults_->boolForKey("isUserAgreedTermsOfUse"));
    // A successful agreement hides the window without quitting or alerting.
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(UserAgreement, NoIdentifierAlertsTheNetworkErrorQuitsAndStoresNothing)
{
    // Failures: a 500 even with a user id in its body, a dropped connection scripted for both
    // attempts, a body that is not UTF-8, and a redirect.
    const struct {
        const char* name;
        FakeHttpResponse response;
        int attempts;  // Qt sends a GET again once when its connection closes unanswered
    } cases[] = {
        {"500 with a body", FakeHttpResponse::json(500, R"({"userid":"u-1"})"), 1},
        {"cut connection", FakeHttpResponse::dropped(), 2},
        {"not UTF-8", FakeHttpResponse(200, "\xff\xfe{}"), 1},
        {"redirect", FakeHttpResponse(302, ""), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case, giving a fresh window at the EULA; quits_ is reset but
        // handBacks_ is not, so it must stay 0 across all cases.
        SetUp();
        quits_ = 0;
        for (int attempt = 0; attempt < c.attempts; ++attempt)
            server_.script("GET", kEula, c.response);
        for (int i = 0; i < 3; ++i)
            press("agreeButton");
        ASSERT_TRUE(waitFor([&] { return quits_ == 1; }));
        EXPECT_EQ(alerts_->messages().last(), shell::localized("Dialog_NetworkError"));
        EXPECT_TRUE(nothingStored());
        EXPECT_EQ(handBacks_, 0);
    }
}

// Disagree quits at once without waiting, and a later agree press stores nothing and sends no
// request.
TEST_F(UserAgreement, DisagreeQuitsAtOnceWithNothingStored)
{
    press("agreeButton");
    press("disagreeButton");
    EXPECT_EQ(quits_, 1);
    press("agreeButton");
    settle();
    EXPECT_TRUE(nothingStored());
    EXPECT_EQ(server_.received("GET", kEula).size(), 0);
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(UserAgreement, OnlyItsButtonsLeaveTheWindow)
{
    // No close, minimise or maximise button and a fixed size; close() is refused and Escape leaves
    // the window shown.
    const Qt::WindowFlags flags = window_->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->windowTitle(), shell::localized("UserAgreement_windowTitle"));
    EXPECT_FALSE(window_->close());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(UserAgreement, EachLanguageNamesItsOwnTexts)
{
    // For each text in both languages, the resource path under that language's scope exists and
    // ends in _en.html or _ko.html.
    for (const auto phase : {UserAgreementPhase::EULA, UserAgreementPhase::Terms, UserAgreementPhase::Privacy}) {
        for (const char* language : {"en", "ko"}) {
            const quorvel::test::LanguageScope scope(language);
            const QString path = account::agreementResourcePath(phase);
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
            EXPECT_TRUE(path.endsWith(QStringLiteral("_%1.html").arg(QLatin1String(language))));
        }
    }
}
