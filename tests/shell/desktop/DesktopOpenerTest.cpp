#include "shell/desktop/DesktopOpener.h"

#include "fakes/RecordingOpener.h"
#include "gallery/WidgetTests.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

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

// The desktop's opener asks xdg-mime for the page's browser first: where it names none, or fails, the
// page is not handed to xdg-open and the caller hears of it. The scripts stand in for xdg-mime on PATH.
TEST(DesktopOpener, WithoutABrowserForThePageTheDesktopsOpenerSaysSo)
{
    quorvel::test::widgetApplication();
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    qunsetenv("BROWSER");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    for (const char* script : {"#!/bin/sh\nexit 0\n", "#!/bin/sh\necho '   '\n", "#!/bin/sh\nexit 4\n"}) {
        SCOPED_TRACE(script);
        QFile xdgMime(bin.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(xdgMime.open(QIODevice::WriteOnly | QIODevice::Truncate));
        xdgMime.write(script);
        xdgMime.close();
        xdgMime.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        quorvel::shell::QtDesktopOpener opener;
        int failed = 0;
        opener.openWebPageOrElse(QUrl(QStringLiteral("https://account.example/login_social")), [&] { ++failed; });
        EXPECT_TRUE(quorvel::test::processEventsUntil([&] { return failed == 1; }));
    }
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
}
