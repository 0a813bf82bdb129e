/*
 * Builds the one-entry sheet as a fixed 400 by 250 column: heading, prompt, entry field and
 * message line at the top, a stretch, then the close and confirm buttons right-aligned at the
 * bottom. The helper line() makes each word-wrapped label in a theme colour, black when the theme
 * lacks it.
 */
#include "views/EntrySheetLayout.h"

#include "shell/controls/ColorButtons.h"
#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

QLabel* line(QDialog& sheet, const char* name, int pixelSize, bool bold, std::string_view color)
{
    auto* label = new QLabel(&sheet);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    setTextColor(*label, shell::Theme::color(color).value_or(QColor(Qt::black)));
    return label;
}

} // namespace

EntrySheetViews buildEntrySheet(QDialog& sheet)
{
    EntrySheetViews views;
    sheet.setFixedSize(400, 250);
    setBackgroundColor(sheet, shell::Theme::color("#Bg2"));
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(8);

    views.heading = line(sheet, "headingTextField", 18, true, "#F1");
    views.prompt = line(sheet, "promptTextField", 13, false, "#F1");
    views.entry = new QLineEdit(&sheet);
    views.entry->setObjectName(QStringLiteral("entryTextField"));
    views.entry->setMinimumHeight(34);
    // The field's border and fill come from the theme with grey and white fallbacks, while the
    // sheet itself stays unfilled when "#Bg2" is missing.
    views.entry->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 0 8px; background: %2; }")
                                   .arg(shell::Theme::color("#L2").value_or(QColor(Qt::lightGray)).name(),
                                        shell::Theme::color("#Bg2").value_or(QColor(Qt::white)).name()));
    // Warnings stand out in the accent colour.
    views.message = line(sheet, "messageTextField", 12, false, "#F4");
    // The minimum height keeps one line's room reserved while the message is empty.
    views.message->setMinimumHeight(18);
    column->addWidget(views.heading);
    column->addSpacing(6);
    column->addWidget(views.prompt);
    column->addWidget(views.entry);
    column->addWidget(views.message);
    column->addStretch(1);

    // Both buttons are made with empty text; this function sets no captions.
    auto* close = new shell::WhiteButton(QString(), &sheet);
    close->setObjectName(QStringLiteral("closeButton"));
    auto* confirm = new shell::BlueButton(QString(), &sheet);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    for (QPushButton* button : {static_cast<QPushButton*>(close), static_cast<QPushButton*>(confirm)}) {
        // Inside a QDialog push buttons are auto-default, so a focused one would take Return;
        // clearing both flags stops that.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    views.closeButton = close;
    views.confirmButton = confirm;
    return views;
}

} // namespace quorvel::views
