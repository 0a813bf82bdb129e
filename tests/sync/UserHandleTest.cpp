// The ink-store handle through the engine, against the fake ink store and account service.
#include "sync/EngineFixture.h"

#include "store/DBFunctionForQuorvel.h"

#include <gtest/gtest.h>

namespace quorvel::sync::test {
namespace {

// Path on which the fake ink store takes handle-creation POSTs.
const QByteArray kHandlePath = "/inkstore/v1/handle";

class UserHandleTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        signInAccount();
        // The engine is made after sign-in, so it starts with a login entry.
        makeEngine();
    }

    // Creates the handle and waits for its completion; what each call of it said.
    std::vector<bool> createHandle()
    {
        std::vector<bool> answers;
        // Collects every completion call, so a test can tell one answer from two.
        engine_->createUserDataHandle([&answers](bool created) { answers.push_back(created); });
        // Waits for the first answer.
        quorvel::test::processEventsUntil([&answers] { return !answers.empty(); });
        // A second answer would come after the first: give it the chance.
        quorvel::test::processEventsFor(std::chrono::milliseconds(50));
        return answers;
    }
    // The entry's token no longer works: the ink store answers 401 until a refresh.
    void expireAccessToken() { accountService_.accessToken = "acc.Expired"; }

    QList<fakes::FakeHttpRequest> handlePosts() const { return server_.received("POST", kHandlePath); }
    QList<fakes::FakeHttpRequest> tokenPosts() const { return server_.received("POST", "/oauth/token"); }
};

TEST_F(UserHandleTest, TheHandleIsStoredUnderTheEntrysEmailAndTheCompletionSaysSoOnce)
{
    // Exactly one true answer. The single POST carries the account service's current token, no
    // body and no Content-Type.
    EXPECT_EQ(createHandle(), std::vector{true});

    ASSERT_EQ(handlePosts().size(), 1);
    EXPECT_EQ(handlePosts()[0].header("Authorization"), "Bearer " + accountService_.accessToken);
    EXPECT_EQ(handlePosts()[0].bodySize, 0);
    EXPECT_TRUE(handlePosts()[0].header("Content-Type").isEmpty());
    const auto handle = store::getUserHandleDataFromDB();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->handleId, kEngineHandle);
    EXPECT_EQ(handle->dataPointer, "dp-0");
    EXPECT_EQ(failuresReported(), 0);
}

TEST_F(UserHandleTest, A401IsRefreshedOnceAndTheRepeatCarriesTheNewToken)
{
    // The first POST gets 401. One refresh follows, and the repeat carries the refreshed token.
    expireAccessToken();
    EXPECT_EQ(createHandle(), std::vector{true});

    EXPECT_EQ(accountService_.refreshes, 1);
    ASSERT_EQ(handlePosts().size(), 2);
    EXPECT_EQ(handlePosts()[1].header("Authorization"), "Bearer " + accountService_.accessToken);
    EXPECT_TRUE(store::isUserHandleDataExist(kEngineAccount));
    // The next creation starts from a cleared count: three more 401s are each refreshed again.
    for (int i = 0; i < 3; ++i)
        server_.script("POST", kHandlePath, {401});
    EXPECT_EQ(createHandle(), std::vector{true});
    // 1 refresh from the first creation plus 3 from this one.
    EXPECT_EQ(accountService_.refreshes, 4);
}

TEST_F(UserHandleTest, FourRefused401sGiveUpWithTheHandlesReasonAfterThreeRefreshes)
{
    // The first three 401s are each refreshed and repeated. The fourth gives up, making 4 POSTs
    // and 3 refreshes.
    for (int i = 0; i < 4; ++i)
        server_.script("POST", kHandlePath, {401});
    EXPECT_EQ(createHandle(), std::vector{false});

    EXPECT_EQ(accountService_.refreshes, 3);
    EXPECT_EQ(handlePosts().size(), 4);
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::dataError, 0, "Fail_Handle_Create"}));
    EXPECT_FALSE(store::isUserHandleDataExist(kEngineAccount));
}

TEST_F(UserHandleTest, ARefusedRefreshEndsTheRequestWithoutARepeat)
{
    expireAccessToken();
    // The token endpoint refuses, so the handle request is not repeated and a single report says
    // the refresh token expired.
    server_.script("POST", "/oauth/token", {400});
    EXPECT_EQ(createHandle(), std::vector{false});

    EXPECT_EQ(handlePosts().size(), 1);
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::refreshTokenExpiredError, 0, ""}));
    EXPECT_EQ(failuresReported(), 1);
}

TEST_F(UserHandleTest, EachFailedAnswerIsReportedAndAnsweredFalseOnce)
{
    // Each case scripts its response, expects one false answer and checks the last reported error.
    const struct {
        const char* name;
        fakes::FakeHttpResponse response;
        SyncErrorType report;
        int times = 1;  // Qt itself tries once more on a connection closed without an answer
    } cases[] = {
        {"no handleId", fakes::FakeHttpResponse::json(200, R"({"dataPointer":"d","isActive":true,"createdAt":"c","modifiedAt":"m"})"),
         {SyncError::decodingError, 0, ""}},
        {"handleId as text",
         fakes::FakeHttpResponse::json(200, R"({"handleId":"42","dataPointer":"d","isActive":true,"createdAt":"c","modifiedAt":"m"})"),
         {SyncError::decodingError, 0, ""}},
        {"empty 200", fakes::FakeHttpResponse::json(200, ""), {SyncError::decodingError, 0, ""}},
        {"500", fakes::FakeHttpResponse::json(500, ""), {SyncError::httpResponseError, 500, ""}},
        {"dropped", fakes::FakeHttpResponse::dropped(), {SyncError::nsError, -1, ""}, 2},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        for (int i = 0; i < failure.times; ++i)
            server_.script("POST", kHandlePath, failure.response);
        EXPECT_EQ(createHandle(), std::vector{false});
        EXPECT_EQ(lastFailure(), failure.report);
    }
    EXPECT_FALSE(store::isUserHandleDataExist(kEngineAccount));
}

TEST_F(UserHandleTest, AReplyWithoutItsOptionalFieldsDecodes)
{
    // A null scope and a missing expiry still decode; both are left empty in the stored handle.
    server_.script("POST", kHandlePath,
                   fakes::FakeHttpResponse::json(
                       200, R"({"handleId":9,"scope":null,"dataPointer":"d","isActive":false,"createdAt":"c","modifiedAt":"m"})"));
    EXPECT_EQ(createHandle(), std::vector{true});
    const auto handle = store::getUserHandleDataFromDB();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->handleId, 9);
    EXPECT_FALSE(handle->scope);
    EXPECT_FALSE(handle->expireData);
}

TEST_F(UserHandleTest, WithoutALoginEntryNothingIsSentAndTheAnswerIsFalse)
{
    // Without a login entry the request fails before anything is sent.
    loginData().removeLogin();
    EXPECT_EQ(createHandle(), std::vector{false});
    EXPECT_TRUE(handlePosts().isEmpty());
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::googleLoginInfoNotFoundError, 0, ""}));
}

} // namespace
} // namespace quorvel::sync::test
