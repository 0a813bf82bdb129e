// The shell's views in the gallery: the alerts, and a sheet of every icon and colour.
#include "gallery/Gallery.h"
#include "platform/LocalizedFormat.h"
#include "shell/window/AlertBox.h"
#include "shell/Localization.h"
#include "shell/TextHelpers.h"
#include "shell/controls/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

using namespace quorvel::shell;

namespace {

// Every gallery alert carries the product name as its title.
QWidget* productAlert(const QString& message, const QStringList& buttons)
{
    return makeAlertBox(nullptr, QStringLiteral("Quorvel"), message, buttons);
}

QString batteryLow()
{
    // The localized low-battery text, with 15 put in as its number.
    return QString::fromStdString(quorvel::platform::formatWithInteger(localizedText("Dialog_batteryLow"), 15));
}

// Each image at the size views use and each colour as a swatch, with its name.
QWidget* themeSheet()
{
    // The grid is owned by the sheet. The caller takes the sheet.
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    int cell = 0;
    // Six columns, each entry using two rows: the picture, then its name below. Cell 7 puts the
    // picture at row 2, column 1, and the label at row 3, column 1.
    const auto place = [&](QWidget* picture, std::string_view name) {
        auto* label = new QLabel(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        label->setStyleSheet(QStringLiteral("font-size: 10px"));
        grid->addWidget(picture, (cell / 6) * 2, cell % 6, Qt::AlignCenter);
        grid->addWidget(label, (cell / 6) * 2 + 1, cell % 6, Qt::AlignCenter);
        ++cell;
    };
    for (const std::string_view name : Theme::iconNames()) {
        auto* picture = new QLabel;
        // Icons are drawn at 40 by 40.
        picture->setPixmap(Theme::icon(name)->pixmap(QSize(40, 40)));
        place(picture, name);
    }
    for (const std::string_view name : Theme::colorNames()) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(40, 24);
        // HexArgb keeps the alpha in the swatch's colour, for example #80ff0000.
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #888").arg(Theme::color(name)->name(QColor::HexArgb)));
        place(swatch, name);
    }
    return sheet;
}

} // namespace

// The gallery views: a one-button alert, a two-button choice alert, and the theme sheet at 720 by
// 640.
QUORVEL_GALLERY_VIEW("alert", [] { return productAlert(localized("Dialog_allPenDisconnected"), {localized("Dialog_OK")}); });
QUORVEL_GALLERY_VIEW("choiceAlert", [] { return productAlert(batteryLow(), {localized("Dialog_OK"), localized("Dialog_Cancel")}); });
QUORVEL_GALLERY_VIEW("themeSheet", themeSheet, QSize(720, 640));
