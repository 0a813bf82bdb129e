// The token refresh through the engine's requests, against the fake account service.
#include "sync/EngineFixture.h"

#include "fakes/RefusingCredentialStore.h"
#include "store/DBFunctionForQuorvel.h"

#include <gtest/gtest.h>

namespace quorvel::sync::test {
namespace {

// The path of the handle-creation POSTs, which are counted here both as first tries and as repeats
// after the refresh.
const QByteArray kRefreshHandlePath = "/inkstore/v1/handle";

class TokenRefreshTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeEngine();
    }

    // Handle creations under way at once; the answers each got.
    void createHandles(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_->createUserDataHandle([this](bool created) { answers_.push_back(created); });
    }
    bool answered(std::size_t count)
    {
        return quorvel::test::processEventsUntil([this, count] { return answers_.size() >= count; });
    }
    // Changes the fake service's current token, so the signed-in entry's access token is refused
    // with 401.
    void expireAccessToken() { accountService_.accessToken = "acc.Expired"; }
    QList<fakes::FakeHttpRequest> tokenPosts() const { return server_.received("POST", "/oauth/token"); }
    std::optional<account::GoogleAccountData> entry() const { return loginData().getUserGoogleAccountData(); }

    std::vector<bool> answers_;
};

// Three creations fail together while the one refresh is held. After it is released, each is
// repeated once: the first three POSTs are the refused tries and the last three carry the new
// token. The entry then keeps the new refresh token.
TEST_F(TokenRefreshTest, RequestsRefusedTogetherWaitForOneRefreshAndRepeatWithItsToken)
{
    signInAccount();
    expireAccessToken();
    server_.hold("POST", "/oauth/token");
    createHandles(3);
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return server_.heldCount() == 1; }));
    // The three 401s are all in; only one refresh went out.
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return server_.received("POST", kRefreshHandlePath).size() == 3; }));
    server_.release();
    ASSERT_TRUE(answered(3));

    EXPECT_EQ(answers_, (std::vector{true, true, true}));
    EXPECT_EQ(tokenPosts().size(), 1);
    EXPECT_EQ(accountService_.refreshes, 1);
    const auto posts = server_.received("POST", kRefreshHandlePath);
    ASSERT_EQ(posts.size(), 6);
    for (int repeat = 3; repeat < 6; ++repeat)
        EXPECT_EQ(posts[repeat].header("Authorization"), "Bearer " + accountService_.accessToken);
    EXPECT_EQ(entry()->refreshToken, accountService_.refreshToken.toStdString());
}

// For each login type, the refresh sends its own client:secret pair as Basic authorization. The
// refresh token is form-encoded in the body, so "a+b/c=" is sent as a%2Bb%2Fc%3D.
TEST_F(TokenRefreshTest, TheRefreshSendsTheLoginTypesOwnPairAndTheTokenFormEncoded)
{
    const struct {
        shell::TessamLoginType type;
        QByteArray client;
        QByteArray pair;
    } cases[] = {{shell::TessamLoginType::Google, "g-client", "g-client:g-secret"},
                 {shell::TessamLoginType::Apple, "a-client@quorvel.test", "a-client@quorvel.test:a-secret"}};
    for (const auto& login : cases) {
        SCOPED_TRACE(login.client.toStdString());
        accountService_.refreshToken = "a+b/c=";
        accountService_.refreshTokenClient = login.client;
        signInAccount(kEngineAccount, login.type);
        expireAccessToken();
        answers_.clear();
        const qsizetype before = tokenPosts().size();
        createHandles(1);
        ASSERT_TRUE(answered(1));

        EXPECT_EQ(answers_, std::vector{true});
        ASSERT_EQ(tokenPosts().size(), before + 1);
        const fakes::FakeHttpRequest post = tokenPosts().back();
        EXPECT_EQ(post.target, "/oauth/token??");
        EXPECT_EQ(post.header("Authorization"), "Basic " + login.pair.toBase64());
        EXPECT_EQ(post.body, "grant_type=refresh_token&refresh_token=a%2Bb%2Fc%3D");
    }
}

// The refresh copies the account's email and dates from the old entry and takes the access token,
// refresh token, jti and expiry from the reply.
TEST_F(TokenRefreshTest, TheNewEntryKeepsTheAccountsOwnFieldsAndTakesEveryToken)
{
    signInAccount();
    const account::GoogleAccountData old = *entry();
    expireAccessToken();
    createHandles(1);
    ASSERT_TRUE(answered(1));

    const account::GoogleAccountData refreshed = *entry();
    EXPECT_EQ(refreshed.email, old.email);
    EXPECT_EQ(refreshed.lastVisitData, old.lastVisitData);
    EXPECT_EQ(refreshed.createdAt, old.createdAt);
    EXPECT_EQ(refreshed.modifiedAt, old.modifiedAt);
    EXPECT_EQ(refreshed.accessToken, accountService_.accessToken.toStdString());
    EXPECT_EQ(refreshed.refreshToken, accountService_.refreshToken.toStdString());
    EXPECT_EQ(refreshed.jti, accountService_.jti.toStdString());
    EXPECT_EQ(refreshed.expiresIn, accountService_.expiresIn);
}

// A token reply without jti is refused as a decodingError. The creation answers false and the
// stored entry stays exactly as it was.
TEST_F(TokenRefreshTest, AReplyWithoutJtiKeepsTheEntryAndIsADecodingError)
{
    signInAccount();
    const account::GoogleAccountData old = *entry();
    expireAccessToken();
    server_.script("POST", "/oauth/token",
                   fakes::FakeHttpResponse::json(
                       200, R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":1,"scope":"s"})"));
    createHandles(1);
    ASSERT_TRUE(answered(1));

    EXPECT_EQ(answers_, std::vector{false});
    EXPECT_EQ(entry(), old);
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::decodingError, 0, ""}));
}

// The keyring accepts the sign-in but refuses the refreshed entry. The refresh POST is still sent
// once, but the creation answers false and the failure is kept as googleLoginInfoNotFoundError.
TEST_F(TokenRefreshTest, ARefreshWhoseNewEntryTheKeyringRefusesFailsAndSaysWhy)
{
    const auto keyring = std::make_shared<fakes::RefusingCredentialStore>();
    keyring->refusing = false;
    credentials_ = keyring;
    makeEngine();
    signInAccount();
    keyring->refusing = true;
    expireAccessToken();
    createHandles(1);
    ASSERT_TRUE(answered(1));

    EXPECT_EQ(answers_, std::vector{false});
    EXPECT_EQ(tokenPosts().size(), 1);
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::googleLoginInfoNotFoundError, 0, ""}));
}

// Both a sign-out and a sign-in of another account happen while the refresh is held. stopHolding
// comes before release so no later token POST is held. In both cases the refreshed tokens are not
// written, the creation answers false and no handle is stored for the first account.
TEST_F(TokenRefreshTest, ASignOutOrAnotherSignInDuringTheRefreshIsNotOverwritten)
{
    for (const bool signOut : {true, false}) {
        SCOPED_TRACE(signOut ? "sign-out" : "another account");
        signInAccount();
        expireAccessToken();
        answers_.clear();
        server_.hold("POST", "/oauth/token");
        createHandles(1);
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return server_.heldCount() == 1; }));
        if (signOut)
            loginData().removeLogin();
        else
            signInAccount("kim@example.com");
        const std::optional<account::GoogleAccountData> before = entry();
        server_.stopHolding("POST", "/oauth/token");
        server_.release();
        ASSERT_TRUE(answered(1));

        EXPECT_EQ(answers_, std::vector{false});
        EXPECT_EQ(entry(), before);
        EXPECT_FALSE(store::isUserHandleDataExist(kEngineAccount));
    }
}

// After a creation that needed a refresh, the trace must hold something, but none of the token
// fragments, auth schemes or form fields listed here.
TEST_F(TokenRefreshTest, NothingSecretReachesTheTrace)
{
    signInAccount();
    expireAccessToken();
    createHandles(1);
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(answers_, std::vector{true});

    const std::string trace = traced();
    EXPECT_FALSE(trace.empty());
    for (const char* secret : {"T0ken", "acc.", "ref.", "Bearer", "Basic", "g-secret", "grant_type", "refresh_token=",
                               "accessToken", "jti-"})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace quorvel::sync::test
