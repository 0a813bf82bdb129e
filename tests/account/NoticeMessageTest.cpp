// The main view's notice and the common storage records it is read from.
#include "account/CommonStorageRecords.h"

#include "account/StartUpGateFixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using account::test::StartUpGate;
using fakes::FakeCommonStorage;
using fakes::FakeHttpResponse;

namespace {

// Builds on StartUpGate, whose storage_ fake serves the notice list that helper_ requests.
class Notice : public StartUpGate {
protected:
    // Sets the interface language, asks for the notice and waits for the answer. It first checks
    // that the callback did not run at once, since the answer has to wait for the server's reply.
    std::optional<std::string> notice(std::int64_t language)
    {
        defaults_->set("supportingAppLanguage", language);
        std::optional<std::string> answer;
        helper_->getNoticeMessage([&answer](std::string text) { answer = std::move(text); });
        EXPECT_FALSE(answer) << "answered before the reply";
        // The wait's result is not checked; with no answer this returns nullopt, which fails the
        // caller's comparison.
        waitFor([&] { return answer.has_value(); });
        return answer;
    }
};

} // namespace

TEST_F(Notice, TheFirstEntryInTheInterfaceLanguageIsTheNotice)
{
    storage_.noticeMessage = FakeCommonStorage::noticeList(
        {{0, QStringLiteral("공지")}, {1, QStringLiteral("first")}, {1, QStringLiteral("second")}});
    // Language 1 has two entries and the first one wins; language 0 picks its only entry.
    EXPECT_EQ(notice(1), "first");
    EXPECT_EQ(notice(0), "공지");
    // The last GET to the message path carries the storage's app key in the appkey header.
    EXPECT_EQ(server_.received("GET", "/common/storage/Quorvel_MAC/message").back().header("appkey"), storage_.appKey);
}

TEST_F(Notice, NothingMatchingOrNothingReadableIsNoNotice)
{
    const struct {
        const char* name;
        std::optional<QString> message;
        std::int64_t language;
    } cases[] = {
        {"only Korean, English wanted", FakeCommonStorage::noticeList({{0, QStringLiteral("공지")}}), 1},
        {"plain text", QStringLiteral("Maintenance tonight"), 1},
        {"empty message", FakeCommonStorage::noticeList({{1, QString()}}), 1},
        {"no list key", QStringLiteral(R"({"messages":[]})"), 1},
        {"a code as text", QStringLiteral(R"({"messageList":[{"languageCode":"1","message":"x"}]})"), 1},
        {"request fails", std::nullopt, 1},
    };
    // Every case answers empty text, never no answer: no matching language, plain text, an empty
    // message, no messageList key, a language code sent as text, or a failed request.
    for (const auto& c : cases) {
        storage_.noticeMessage = c.message;
        EXPECT_EQ(notice(c.language), "") << c.name;
    }
    // An absent language is Korean.
    storage_.noticeMessage = FakeCommonStorage::noticeList({{0, QStringLiteral("공지")}});
    // With supportingAppLanguage removed, the code-0 entry is chosen.
    defaults_->remove("supportingAppLanguage");
    std::optional<std::string> answer;
    helper_->getNoticeMessage([&answer](std::string text) { answer = std::move(text); });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, "공지");
}

TEST_F(Notice, MarkupIsHandedOnAsText)
{
    storage_.noticeMessage = FakeCommonStorage::noticeList({{1, QStringLiteral("<b>x</b>")}});
    // Markup comes through as given, with no escaping or stripping.
    EXPECT_EQ(notice(1), "<b>x</b>");
}

TEST(CommonStorageRecords, EveryKeyIsRequiredAndOfItsType)
{
    // Extra keys are passed over; a missing key, a key of the wrong JSON type, or a top-level
    // array gives nothing.
    EXPECT_EQ(account::decodeAppVersionData(R"({"errorcode":0,"version":"2.1.0","extra":true})")->version, "2.1.0");
    EXPECT_FALSE(account::decodeAppVersionData(R"({"version":"2.1.0"})"));
    EXPECT_FALSE(account::decodeAppVersionData(R"({"errorcode":"0","version":"2.1.0"})"));
    EXPECT_FALSE(account::decodeAppVersionData(R"({"errorcode":0,"version":2.1})"));
    EXPECT_FALSE(account::decodeAppVersionData(R"([{"errorcode":0,"version":"2.1.0"}])"));
    // forced is read as a string, so a JSON boolean fails while "true" decodes.
    EXPECT_FALSE(account::decodeCheckForceDownloadModel(R"({"errorcode":0,"forced":true})"));
    EXPECT_EQ(account::decodeCheckForceDownloadModel(R"({"errorcode":0,"forced":"true"})")->forced, "true");
    // An empty string still counts as a present key.
    EXPECT_EQ(account::decodeBundleAndAppStoreURLData(R"({"errorcode":0,"bundleAndAppStoreURL":""})")->bundleAndAppStoreURL, "");
    EXPECT_FALSE(account::decodeNoticeMessageList(R"({"messageList":[{"languageCode":1}]})"));
    EXPECT_FALSE(account::decodeNoticeMessageList(R"({"messageList":[1]})"));
    // An empty list decodes to zero entries, while an entry with no message, or one that is not an
    // object, fails the whole list.
    EXPECT_EQ(account::decodeNoticeMessageList(R"({"messageList":[]})")->messageList.size(), 0u);
}
