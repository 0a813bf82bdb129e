#include "shell/desktop/DesktopOpener.h"
#include "shell/desktop/WebPageOpeners.h"

#include "fakes/OpenersOnPath.h"
#include "fakes/RecordingOpener.h"
#include "fakes/TraceCapture.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DesktopOpener, OpensOnlyWebPagesAndFolders)
{
    quorvel::fakes::RecordingOpener opener;
    for (const char* page : {"https://quorvel.app/terms", "http://example.com", "HTTPS://Example.com/a?b=c"})
        EXPECT_TRUE(opener.openWebPage(QUrl(QString::fromLatin1(page)))) << page;
    for (const char* other : {"file:///etc/passwd", "quorvel://login?code=x", "javascript:alert(1)", "https://",
                              "quorvel_termsURL", "", "ftp://example.com"})
        EXPECT_FALSE(opener.openWebPage(QUrl(QString::fromLatin1(other)))) << other;
    EXPECT_EQ(opener.opened.size(), 3);

    QTemporaryDir folder;
    EXPECT_TRUE(opener.openFolder(folder.path()));
    EXPECT_EQ(opener.opened.back(), QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(opener.openFolder(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(opener.opened.size(), 4);

    // A file is shown by its folder, never opened itself.
    QFile file(folder.filePath(QStringLiteral("Quorvel_2.1.0.dmg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(opener.revealFile(file.fileName()));
    EXPECT_EQ(opener.opened.back(), QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(opener.revealFile(folder.path()));
    EXPECT_FALSE(opener.revealFile(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(opener.opened.size(), 5);
}

namespace {
// A translation table whose address texts are whatever the test puts there.
class AddressTable final : public QTranslator {
public:
    QHash<QString, QString> texts;
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return texts.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};
} // namespace

TEST(DesktopOpener, ALocalizedAddressOpensOnlyWhenItIsAWebPage)
{
    quorvel::test::widgetApplication();
    AddressTable table;
    QCoreApplication::installTranslator(&table);
    quorvel::fakes::RecordingOpener opener;
    for (const char* value : {"file:///etc/passwd", "javascript:alert(1)", " ", "quorvel://login", "faq"}) {
        table.texts[QStringLiteral("FAQURL")] = QString::fromUtf8(value);
        EXPECT_FALSE(opener.openLocalizedWebPage("FAQURL")) << value;
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    for (const char* value : {"https://quorvel.app/en/faq", "http://example.com/help"}) {
        table.texts[QStringLiteral("FAQURL")] = QString::fromUtf8(value);
        EXPECT_TRUE(opener.openLocalizedWebPage("FAQURL")) << value;
        EXPECT_EQ(opener.opened.back(), QUrl(QString::fromUtf8(value)));
    }
    QCoreApplication::removeTranslator(&table);
}

TEST(WebPageOpeners, XdgOpenWhereItIsElseEachProgramOfTheBrowserVariable)
{
    using quorvel::shell::webPageOpeners;
    const QUrl page(QStringLiteral("https://account.example/login_social?state=a b"));
    const QString address = QStringLiteral("https://account.example/login_social?state=a%20b");
    struct Case {
        const char* xdgOpen;
        const char* browser;
        std::vector<QStringList> openers;
    };
    const Case cases[] = {
        {"/usr/bin/xdg-open", "firefox", {{QStringLiteral("/usr/bin/xdg-open"), address}}},
        {"", "firefox", {{QStringLiteral("firefox"), address}}},
        {"", "false:chromium --new-window", {{QStringLiteral("false"), address},
                                             {QStringLiteral("chromium"), QStringLiteral("--new-window"), address}}},
        {"", "\"my browser\" --open=%s::", {{QStringLiteral("my browser"), QStringLiteral("--open=") + address}}},
        {"", "", {}},
    };
    // One command a line, its words between "|", for a readable failure.
    const auto text = [](const std::vector<QStringList>& commands) {
        QStringList lines;
        for (const QStringList& command : commands)
            lines << command.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(webPageOpeners(page, QString::fromLatin1(c.xdgOpen), QString::fromLatin1(c.browser))),
                  text(c.openers))
            << c.xdgOpen << " / " << c.browser;
}

// The opener's answer is its exit status, the next one tried only after a failure.
TEST(WebPageOpeners, OpenedWhenOneOpenerExitsWithStatusZero)
{
    quorvel::test::widgetApplication();
    quorvel::platform::ManualScheduler scheduler;
    quorvel::fakes::OpenersOnPath path(std::nullopt);
    const QString opens = path.addProgram(QStringLiteral("opens"), 0);
    const QString fails = path.addProgram(QStringLiteral("fails"), 4);
    const QString crashes = path.addProgram(QStringLiteral("crashes"), 0);
    QFile crashing(crashes);
    ASSERT_TRUE(crashing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    crashing.write("#!/bin/sh\nkill -9 $$\n");
    crashing.close();
    const QString missing = QDir(path.folder()).filePath(QStringLiteral("missing"));
    struct Case {
        std::vector<QStringList> commands;
        bool opened;
    };
    const Case cases[] = {
        {{{opens, QStringLiteral("a")}}, true},
        {{{fails, QStringLiteral("a")}}, false},
        {{{missing, QStringLiteral("a")}}, false},
        {{{crashes, QStringLiteral("a")}}, false},
        {{}, false},
        {{{missing, QStringLiteral("a")}, {fails, QStringLiteral("b")}, {opens, QStringLiteral("c")},
          {opens, QStringLiteral("d")}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.size());
        QFile::remove(path.pages());
        std::vector<bool> answers;
        quorvel::shell::runUntilOneOpens(c.commands, scheduler, [&](bool opened) { answers.push_back(opened); });
        // Never at once: the caller has returned before the answer comes.
        EXPECT_TRUE(answers.empty());
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return !answers.empty(); }));
        EXPECT_EQ(answers, std::vector<bool>{c.opened});
        // Each opener that ended dropped its grace period: none can count a failed run as opened later.
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
    // The last case stopped at the first opener that opened.
    QFile pages(path.pages());
    ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
    EXPECT_EQ(pages.readAll(), QByteArray("b\nc\n"));
}

// Without a desktop it knows, xdg-open runs the browser itself and ends only with it: an opener still
// running after its grace period has opened the page, is left running, and is not heard when it ends.
TEST(WebPageOpeners, AnOpenerStillRunningAfterItsGracePeriodHasOpenedThePage)
{
    quorvel::test::widgetApplication();
    quorvel::fakes::TraceCapture trace;
    quorvel::platform::ManualScheduler scheduler;
    quorvel::fakes::OpenersOnPath path(std::nullopt);
    const QString browser = path.addWaitingProgram(QStringLiteral("browser"), 4);
    const QString opens = path.addProgram(QStringLiteral("opens"), 0);
    std::vector<bool> answers;
    quorvel::shell::runUntilOneOpens({{browser, QStringLiteral("a")}, {opens, QStringLiteral("b")}}, scheduler,
                                     [&](bool opened) { answers.push_back(opened); });
    // Its grace period starts once it runs.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return scheduler.pendingCount() == 1; }));
    scheduler.advance(quorvel::shell::openerGracePeriod - 1ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(answers, std::vector<bool>{true});

    // Still there to end as the browser would, here in failure, which answers nothing more.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return path.release(QStringLiteral("browser")); }));
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return trace.contains("counted as opened ended, status 4"); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, std::vector<bool>{true});
    QFile pages(path.pages());
    ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
    EXPECT_EQ(pages.readAll(), QByteArray("a\n")) << "the next opener never ran";
}

// The desktop's opener runs xdg-open, or $BROWSER's programs without it, and hears of their failure.
TEST(DesktopOpener, AFailingOpenerOrNoneIsAPageThatDidNotOpen)
{
    quorvel::test::widgetApplication();
    struct Case {
        std::optional<int> xdgOpen;
        QByteArray browser;
    };
    const Case cases[] = {{3, {}}, {1, "opens"}, {std::nullopt, {}}, {std::nullopt, "false"},
                          {std::nullopt, "gone:false"}};
    quorvel::platform::ManualScheduler scheduler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.browser.toStdString() + (c.xdgOpen ? " xdg-open " + std::to_string(*c.xdgOpen) : ""));
        quorvel::fakes::OpenersOnPath path(c.xdgOpen, c.browser);
        path.addProgram(QStringLiteral("false"), 1);
        // $BROWSER is xdg-open's business where xdg-open is there: this one is never run.
        path.addProgram(QStringLiteral("opens"), 0);
        quorvel::shell::QtDesktopOpener opener(scheduler);
        int failed = 0;
        opener.openWebPageOrElse(QUrl(QStringLiteral("https://account.example/login_social")), [&] { ++failed; });
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return failed == 1; }));
    }
    // Not a web page: refused before any opener runs.
    quorvel::fakes::OpenersOnPath path(0);
    quorvel::shell::QtDesktopOpener opener(scheduler);
    int failed = 0;
    opener.openWebPageOrElse(QUrl(QStringLiteral("file:///etc/passwd")), [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(QFile::exists(path.pages()));
}
