// The pen name's rules as a table, and the name sheet on a temporary database with a hub whose pen
// records what it is asked.
#include "gallery/WidgetTests.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/NotificationCenter.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "store/RegisteredPens.h"
#include "store/StoreFixture.h"
#include "views/management/PenNameRules.h"
#include "views/management/PenNameSettingViewController.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;

namespace {

const QString kThumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // with a skin tone: one character

// Concatenates a piece so that the limit cases can be built from whole emoji.
QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(PenNameRules, CharactersAreCountedAsAReaderSeesThem)
{
    // Counting is by what a reader sees: a base letter with a combining accent is one character,
    // and so is an emoji with a skin tone, though each spans several UTF-16 units.
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(characterCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(characterCount(QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80")), 2);  // two Hangul syllables
    EXPECT_EQ(characterCount(QString::fromUtf8("e\xCC\x81")), 1);                 // e and a combining accent
    EXPECT_EQ(characterCount(repeated(kThumbsUp, 3)), 3);
}

TEST(PenNameRules, TypingTrimsALeadingBlankAndCutsTheTwentyFifthCharacter)
{
    const struct {
        QString typed;
        QString kept;
        bool limit;
    } cases[] = {
        {QStringLiteral(" "), QString(), false},
        {QStringLiteral(" abc "), QStringLiteral("abc"), false},
        {QStringLiteral("\tab\t "), QStringLiteral("ab"), false},
        {QStringLiteral("abc  "), QStringLiteral("abc  "), false},
        {QString(24, QLatin1Char('a')), QString(24, QLatin1Char('a')), false},
        {QString(25, QLatin1Char('a')), QString(24, QLatin1Char('a')), true},
        // A paste loses only its last character.
        {QString(30, QLatin1Char('a')), QString(29, QLatin1Char('a')), true},
        {repeated(kThumbsUp, 25), repeated(kThumbsUp, 24), true},
    };
    for (const auto& c : cases) {
        // PenNameEdit compares both the kept text and whether the limit was hit.
        EXPECT_EQ(limitPenNameInput(c.typed), (PenNameEdit{c.kept, c.limit})) << c.typed.toStdString();
    }
}

TEST(PenNameRules, TheButtonAndReturnRefuseLongAndEmptyNames)
{
    const QString longName(25, QLatin1Char('a'));
    EXPECT_TRUE(confirmPenName(QString(24, QLatin1Char('a'))).save);
    // Return saves a name with trailing blanks, just as the button does.
    EXPECT_TRUE(returnPenName(QStringLiteral("abc  ")).save);
    EXPECT_EQ(confirmPenName(longName).messageKey, "Dialog_nameLimit");
    EXPECT_EQ(returnPenName(longName).messageKey, "Dialog_nameLimit");
    for (const QString& empty : {QString(), QStringLiteral(" \n\t")}) {
        EXPECT_EQ(confirmPenName(empty).messageKey, "Dialog_emptyName");
        EXPECT_EQ(returnPenName(empty).messageKey, "Dialog_emptyName");
    }
    // Twenty-five blanks: the button sees the length first, Return the emptiness.
    EXPECT_EQ(confirmPenName(QString(25, QLatin1Char(' '))).messageKey, "Dialog_nameLimit");
    EXPECT_EQ(returnPenName(QString(25, QLatin1Char(' '))).messageKey, "Dialog_emptyName");
}

namespace {

// One pen, "Old name", is stored for account u1. The observer records the MAC of each
// penSubNameChanged post, or "?" when it has none.
class PenNameSheetTest : public store::test::StoreTest {
protected:
    static constexpr const char* kMac = "a1b2c3d4e5f6";

    void SetUp() override
    {
        StoreTest::SetUp();
        test::widgetApplication();
        defaults.set("lastLoginAccount", std::string("u1"));
        store::addMyPen("u1", kMac, "Old name", true, "");
        window = std::make_unique<QWidget>();
        window->show();
        // Emplaced here, after notifications exists, so the observer lives until the fixture goes.
        observer.emplace(notifications, std::string(shell::notification::penSubNameChanged),
                         [this](const platform::Notification& n) {
                             subNameChanges.push_back(shell::userInfoText(n.userInfo, shell::userInfoKey::Mac).value_or("?"));
                         });
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StoreTest::TearDown();
    }

    void open(const QString& currentName = QStringLiteral("Old name"))
    {
        // The sheet saves through the given callback into the store. It is made without a parent
        // and then presented on the window, which reports how it ended into response.
        sheet = new PenNameSettingViewController({notifications, defaults, *hub, *profiles,
                                                  [](std::string_view mac, std::string_view name, std::string_view account) {
                                                      store::changeSubNamePen(mac, name, account);
                                                  }},
                                                 nullptr);
        // As the information panel gives them.
        sheet->setProperty("penNameSettingRequestMac", QLatin1String(kMac));
        sheet->setProperty("currentPenSubName", currentName);
        shell::presentSheet(sheet, *window, [this](shell::SheetResponse r) { response = r; });
    }
    QLineEdit& entry() { return *sheet->findChild<QLineEdit*>(QStringLiteral("penNameSettingTextField")); }
    QString info() { return sheet->findChild<QLabel*>(QStringLiteral("penNameSettingInfoTextField"))->text(); }
    QPushButton& confirm() { return *sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")); }
    // A paste: the whole text in one edit.
    void paste(const QString& text)
    {
        // Selecting all before inserting makes the whole text one edit. The limit then sees the
        // full paste, so 30 characters become 29 and are not cut one keystroke at a time.
        entry().selectAll();
        entry().insert(text);
    }
    std::string storedName() { return store::getPenSubName(kMac, "u1"); }
    // With the pen in the hub, writes to it reach the shared parser, whose profilePackets record
    // what was sent.
    void knowPen()
    {
        hub->registerPen(kMac, {std::make_shared<pen::testing::FakeTransport>(kMac), parser, ""});
    }

    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<pen::PenProfileHelper> profiles = std::make_shared<pen::PenProfileHelper>();
    std::shared_ptr<pen::testing::FakeParser> parser = std::make_shared<pen::testing::FakeParser>();
    std::unique_ptr<QWidget> window;
    // Tracks the sheet without owning it, so it becomes null if the sheet is deleted.
    QPointer<PenNameSettingViewController> sheet;
    // Stays empty until the sheet ends, which lets a test check that nothing ended it.
    std::optional<shell::SheetResponse> response;
    std::optional<platform::ScopedObserver> observer;
    std::vector<std::string> subNameChanges;
};

} // namespace

TEST_F(PenNameSheetTest, TypingKeepsTheNameWithinTheLimitAndAnEditClearsTheMessage)
{
    open(QString());
    // A lone leading blank is dropped.
    QTest::keyClicks(&entry(), QStringLiteral(" "));
    EXPECT_EQ(entry().text(), QString());
    QTest::keyClicks(&entry(), QString(24, QLatin1Char('a')));
    EXPECT_EQ(info(), QString());
    // The 25th character is refused and the limit message shown. The following Backspace is an
    // edit, so the message clears.
    QTest::keyClicks(&entry(), QStringLiteral("b"));
    EXPECT_EQ(entry().text(), QString(24, QLatin1Char('a')));
    EXPECT_EQ(info(), QLatin1String("Dialog_nameLimit"));
    QTest::keyClick(&entry(), Qt::Key_Backspace);
    EXPECT_EQ(info(), QString());

    paste(repeated(kThumbsUp, 24));
    entry().end(false);
    // The emoji inserted at the end would be the 25th character. It is removed as a whole cluster,
    // leaving none of its UTF-16 units.
    entry().insert(kThumbsUp);
    EXPECT_EQ(entry().text(), repeated(kThumbsUp, 24)) << "the 25th emoji goes whole";

    paste(QStringLiteral(" abc "));
    EXPECT_EQ(entry().text(), QLatin1String("abc"));
}

TEST_F(PenNameSheetTest, ALongPasteIsSavedNeitherByTheButtonNorByReturn)
{
    open();
    paste(QString(30, QLatin1Char('x')));
    // The paste loses only its last character, so 29 characters remain. That is still over the
    // limit, so neither path may save.
    EXPECT_EQ(entry().text().size(), 29);
    confirm().click();
    EXPECT_EQ(info(), QLatin1String("Dialog_nameLimit"));
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(info(), QLatin1String("Dialog_nameLimit"));
    EXPECT_FALSE(response);
    EXPECT_EQ(storedName(), "Old name");
}

TEST_F(PenNameSheetTest, TheButtonSavesTheNameAsTypedAndWritesItToAKnownPen)
{
    knowPen();
    open();
    // The trailing blanks are kept, because the name does not start with a blank.
    paste(QStringLiteral("abc  "));
    confirm().click();
    EXPECT_EQ(response, shell::SheetResponse::OK);
    EXPECT_EQ(storedName(), "abc  ");
    ASSERT_EQ(parser->profilePackets().size(), 1u);
    const auto packet = parser->profilePackets().front();
    const std::string name = "abc  ";
    // The name's bytes must appear somewhere inside the single profile packet sent to the known
    // pen.
    EXPECT_NE(std::search(packet.begin(), packet.end(), name.begin(), name.end()), packet.end());
    EXPECT_TRUE(subNameChanges.empty()) << "only Return posts";
}

TEST_F(PenNameSheetTest, ReturnSavesForAnUnknownPenInTheStoreOnlyAndPostsTheChange)
{
    open();
    // The confirm button is neither default nor auto-default, so Return in the entry cannot click
    // it. Return has its own path.
    EXPECT_FALSE(confirm().isDefault() || confirm().autoDefault());
    entry().clear();
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(info(), QLatin1String("Dialog_emptyName"));
    EXPECT_FALSE(response) << "Return clicks no button";

    QTest::keyClicks(&entry(), QStringLiteral("Desk pen"));
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(response, shell::SheetResponse::OK);
    EXPECT_EQ(storedName(), "Desk pen");
    EXPECT_EQ(subNameChanges, std::vector<std::string>{kMac});
    // The pen is not in the hub, so nothing is written to it and only the store changes.
    EXPECT_TRUE(parser->profilePackets().empty());
}

TEST_F(PenNameSheetTest, CloseKeepsTheOldName)
{
    open();
    EXPECT_EQ(entry().text(), QLatin1String("Old name"));
    // Typed text is discarded on close, and the store keeps the name it had.
    QTest::keyClicks(&entry(), QStringLiteral(" new"));
    sheet->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_EQ(response, shell::SheetResponse::Cancel);
    EXPECT_EQ(storedName(), "Old name");
}
