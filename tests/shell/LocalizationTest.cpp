// The translation tables and the language switch.
#include "fakes/BuildPaths.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <map>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// id -> translation of one table.
std::map<QString, QString> table(const char* language)
{
    // Each table is the .ts file in the source tree, not a compiled one.
    QFile file(QStringLiteral("%1/resources/i18n/quorvel_%2.ts").arg(QString::fromUtf8(build_paths::sourceDir), QLatin1String(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::map<QString, QString> texts;
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        // Only start elements matter. The id of the latest message start tag is kept and used for
        // the translation that follows it.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("message"))
            id = xml.attributes().value(QLatin1String("id")).toString();
        else if (xml.name() == QLatin1String("translation"))
            texts[id] = xml.readElementText();
    }
    // A parse error would cut the table short, so it fails the test.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

} // namespace

// std::map keeps keys sorted, so walking both maps side by side pairs equal keys when the sets
// match.
TEST(Translations, BothTablesHoldTheSameKeysEachWithAText)
{
    const auto english = table("en");
    const auto korean = table("ko");
    ASSERT_FALSE(english.empty());
    ASSERT_EQ(english.size(), korean.size());
    // The sizes are equal, so k cannot pass the end of the Korean table.
    for (auto e = english.begin(), k = korean.begin(); e != english.end(); ++e, ++k) {
        EXPECT_EQ(e->first, k->first);
        // Blank text counts as missing, so a translation of only spaces fails.
        EXPECT_FALSE(e->second.trimmed().isEmpty()) << e->first.toStdString();
        EXPECT_FALSE(k->second.trimmed().isEmpty()) << k->first.toStdString();
    }
}

TEST(Translations, TheLanguageSwitchPicksATableAndUnknownKeysShowThemselves)
{
    // The scopes are nested and end in reverse order; each later one sets the language while it
    // lives.
    const test::LanguageScope englishTable("en");
    const QString english = localized("Dialog_OK");
    const test::LanguageScope koreanTable("ko");
    const QString korean = localized("Dialog_OK");
    EXPECT_EQ(english, QStringLiteral("OK"));
    EXPECT_NE(english, korean);
    // A key with no entry comes back as the key itself.
    EXPECT_EQ(localized("No_such_key"), QStringLiteral("No_such_key"));

    const test::LanguageScope englishAgain("en");
    // "xx" is neither table, so the system locale decides: Korean gives the Korean table.
    const test::LanguageScope koreanSystem("xx", QLocale(QLocale::Korean, QLocale::SouthKorea));  // follows the system
    EXPECT_EQ(localized("Dialog_OK"), korean);
    // A system locale that is neither language falls back to English.
    const test::LanguageScope germanSystem("xx", QLocale(QLocale::German));  // neither: English
    EXPECT_EQ(localized("Dialog_OK"), english);
}
