/*
 * Checks through a recording opener that only http and https pages with a host, existing folders
 * and existing files are opened, a file by showing its folder, and that a web address read from
 * the translation table is opened only when it is such a page.
 */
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
    // Upper-case schemes and a query are accepted.
    for (const char* page : {"https://quorvel.app/terms", "http://example.com", "HTTPS://Example.com/a?b=c"})
        EXPECT_TRUE(opener.openWebPage(QUrl(QString::fromLatin1(page)))) << page;
    // Other schemes, a scheme with no host, a bare word and an empty text are all refused.
    for (const char* other : {"file:///etc/passwd", "quorvel://login?code=x", "javascript:alert(1)", "https://",
                              "quorvel_termsURL", "", "ftp://example.com"})
        EXPECT_FALSE(opener.openWebPage(QUrl(QString::fromLatin1(other)))) << other;
    // Three opened URLs: one for each page accepted above, and none for any refused one.
    EXPECT_EQ(opener.opened.size(), 3);

    QTemporaryDir folder;
    EXPECT_TRUE(opener.openFolder(folder.path()));
    EXPECT_EQ(opener.opened.back(), QUrl::fromLocalFile(folder.path()));
    // A folder that does not exist is refused, so the count stays at 4.
    EXPECT_FALSE(opener.openFolder(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(opener.opened.size(), 4);

    // A file is shown by its folder, never opened itself.
    QFile file(folder.filePath(QStringLiteral("Quorvel_2.1.0.dmg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Revealing a file opens its parent folder as a file URL.
    EXPECT_TRUE(opener.revealFile(file.fileName()));
    EXPECT_EQ(opener.opened.back(), QUrl::fromLocalFile(folder.path()));
    // A folder or a missing path cannot be revealed; only the first reveal is recorded, so the
    // count ends at 5.
    EXPECT_FALSE(opener.revealFile(folder.path()));
    EXPECT_FALSE(opener.revealFile(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(opener.opened.size(), 5);
}

namespace {
// A translation table whose address texts are whatever the test puts there.
class AddressTable final : public QTranslator {
public:
    // Source text -> translation; a key not in the hash translates to an empty string.
    QHash<QString, QString> texts;
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return texts.value(QString::fromUtf8(sourceText));
    }
    // Not empty even though no file is loaded, so the table is still asked when a text is
    // translated.
    bool isEmpty() const override { return false; }
};
} // namespace

// The key FAQURL is translated through the installed table, and the result must itself be an http
// or https page.
TEST(DesktopOpener, ALocalizedAddressOpensOnlyWhenItIsAWebPage)
{
    quorvel::test::widgetApplication();
    AddressTable table;
    QCoreApplication::installTranslator(&table);
    quorvel::fakes::RecordingOpener opener;
    // A blank, a bare word and other schemes are all refused, and nothing is opened.
    for (const char* value : {"file:///etc/passwd", "javascript:alert(1)", " ", "quorvel://login", "faq"}) {
        table.texts[QStringLiteral("FAQURL")] = QString::fromUtf8(value);
        EXPECT_FALSE(opener.openLocalizedWebPage("FAQURL")) << value;
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    for (const char* value : {"https://quorvel.app/en/faq", "http://example.com/help"}) {
        table.texts[QStringLiteral("FAQURL")] = QString::fromUtf8(value);
        EXPECT_TRUE(opener.openLocalizedWebPage("FAQURL")) << value;
        // The exact translated address is opened.
        EXPECT_EQ(opener.opened.back(), QUrl(QString::fromUtf8(value)));
    }
    // Removed before the local table is destroyed, so no translation goes through it afterwards.
    QCoreApplication::removeTranslator(&table);
}
