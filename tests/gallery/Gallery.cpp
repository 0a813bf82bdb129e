// Compiled into each test program that links quorvel_gallery: the registry and the rendering test.
#include "gallery/Gallery.h"

#include "fakes/BuildPaths.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

namespace quorvel::gallery {
namespace {

// One registered view; size stays the default invalid QSize when the widget keeps its size hint.
struct Entry {
    std::string name;
    Maker make;
    QSize size;
};

// A function-local static, so registrations made by other files' static initializers find the
// vector built whatever the initialization order.
std::vector<Entry>& entries()
{
    static std::vector<Entry> registered;
    return registered;
}

// Every translation key, read from the English table.
QSet<QString> translationKeys()
{
    QFile table(QString::fromUtf8(build_paths::sourceDir) + QStringLiteral("/resources/i18n/quorvel_en.ts"));
    // An unreadable table gives an empty set, which the rendering test rejects first instead of
    // passing every view unchecked.
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> keys;
    // Each message id is a key; for example <message id="Dialog_OK"> adds Dialog_OK.
    static const QRegularExpression id(QStringLiteral("<message id=\"([^\"]+)\""));
    for (auto match = id.globalMatch(QString::fromUtf8(table.readAll())); match.hasNext();)
        keys.insert(match.next().captured(1));
    return keys;
}

QStringList shownTexts(const QWidget& widget)
{
    // The window title plus every descendant label's and button's text; other widget kinds are not
    // checked.
    QStringList texts{widget.windowTitle()};
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>())
        texts.append(button->text());
    return texts;
}

} // namespace

bool add(std::string name, Maker make, QSize size)
{
    // Always true: the value only initializes the static bool that the registration macro
    // declares.
    entries().push_back({std::move(name), std::move(make), size});
    return true;
}

} // namespace quorvel::gallery

TEST(Gallery, RendersEveryViewInEnglishAndKorean)
{
    using namespace quorvel;
    test::widgetApplication();
    const QSet<QString> keys = gallery::translationKeys();
    ASSERT_FALSE(keys.isEmpty());
    for (const char* language : {"en", "ko"}) {
        // Set before any maker runs, so each view is made fresh in each language.
        const test::LanguageScope scope(language);
        const QDir folder(QStringLiteral("%1/%2").arg(QString::fromUtf8(build_paths::galleryDir), QLatin1String(language)));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        for (const auto& entry : gallery::entries()) {
            SCOPED_TRACE(entry.name + " in " + language);
            // Destroyed at the end of this iteration, before the next maker runs.
            const std::unique_ptr<QWidget> widget(entry.make());
            ASSERT_TRUE(widget);
            if (entry.size.isValid())
                widget->setFixedSize(entry.size);
            widget->show();
            // One pass of events lets the shown widget lay out before its texts are read and it is
            // grabbed.
            QApplication::processEvents();
            // A text equal to a key means the lookup fell through and the raw key is on screen.
            for (const QString& text : gallery::shownTexts(*widget))
                EXPECT_FALSE(keys.contains(text)) << "shows the key " << text.toStdString();
            const QString file = folder.filePath(QString::fromStdString(entry.name) + QStringLiteral(".png"));
            EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
        }
    }
}
