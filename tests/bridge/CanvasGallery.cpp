// The notebook canvas in the gallery: a package of two pages, the second one shown.
#include "bridge/CanvasViewController.h"
#include "bridge/PdfPlugin.h"
#include "fakes/BuildPaths.h"
#include "gallery/Gallery.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "store/StoreTestSupport.h"
#include "store/notebooks/NoteDataTaskHelper.h"

#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

using namespace quorvel;

namespace {

// Both views are fixed to this size, and the gallery registers them at it.
constexpr QSize kSize(420, 520);

// A notebook folder, the settings that name it and a downloader, for the life of the gallery.
struct Notebooks {
    store::test::TempDir folder;
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    // The config comes from a lambda that is called at once, so the downloader can be initialised
    // from defaults, which is declared above it.
    store::NoteDataTaskHelper downloader{[this] {
        store::NoteDataTaskHelper::Config config;
        config.defaults = defaults;
        return config;
    }()};
};

QWidget* canvas()
{
    // Static, so the folder, settings and downloader handed to the view outlive the returned view.
    // Each call rewrites the same package.
    static Notebooks notebooks;
    const auto& folder = notebooks.folder;
    const auto& defaults = notebooks.defaults;
    auto& downloader = notebooks.downloader;
    // Writes the package the canvas reads: a definition file and a two-page A5 PDF. Each page
    // holds a framed rectangle, ruled lines and its number at the bottom.
    const auto package = folder.path() / "3_27_570";
    store::test::writeFile(package / "note_570.pgdef", "<pgdef><book><section>3</section></book></pgdef>");
    {
        QPdfWriter writer(QString::fromStdString((package / "note_570.pdf").string()));
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.setPen(QPen(QColor(0x9D, 0xB6, 0xFF), 14));
        for (int page = 1; page <= 2; ++page) {
            if (page > 1)
                writer.newPage();
            const QRect area = painter.viewport();
            painter.drawRect(area.adjusted(200, 200, -200, -200));
            // Lines start an eighth of the way down, repeat every sixteenth and stop 200 units
            // above the bottom. For a viewport 1600 high, that gives lines at 200, 300 and so on
            // up to 1300.
            for (int line = area.height() / 8; line < area.height() - 200; line += area.height() / 16)
                painter.drawLine(400, line, area.width() - 400, line);
            // The number is drawn in black, then the frame pen is set again for the next page's
            // rectangle and lines.
            painter.setPen(Qt::black);
            painter.drawText(area.adjusted(0, 0, 0, -250), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1").arg(page));
            painter.setPen(QPen(QColor(0x9D, 0xB6, 0xFF), 14));
        }
    }
    // Points the noteDataDestination setting at the temporary folder, written as a file URL.
    defaults->set("noteDataDestination",
                  QUrl::fromLocalFile(QString::fromStdString(folder.path().string())).toString().toStdString());
    // Static, so the plugin stays loaded for as long as any canvas made here may use it.
    static bridge::PdfPlugin pdf(build_paths::pdfPlugin);
    auto* view = new bridge::CanvasViewController(
        {*defaults, downloader, [](std::int64_t, std::int64_t, std::int64_t) {
             // Every lookup gives the same package address, whatever the three ids.
             return std::optional<std::string>("https://notes.example.com/3_27_570.zip");
         }, &pdf});
    // The page is drawn on its own thread: the picture waits until the page shows its lines.
    view->setFixedSize(kSize);
    view->show();
    // Only the middle half of each row is scanned. For a grab 420 wide, x runs from 105 to 314.
    test::processEventsUntil(
        [view] {
            const QImage shown = view->grab().toImage();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x)
                    if (const QRgb pixel = shown.pixel(x, y); qRed(pixel) < 96 && qGreen(pixel) < 96)
                        return true;  // ink, not the red around the page
            return false;
        });
    return view;
}

// Without its PDF plugin the canvas says why it shows no pages.
QWidget* canvasWithoutPlugin()
{
    static Notebooks notebooks;
    // A path inside this gallery's own empty notebook folder, so no library is found there.
    static bridge::PdfPlugin missing(notebooks.folder.path() / "quorvel-pdf.so");
    // The lookup gives no package address.
    auto* view = new bridge::CanvasViewController({*notebooks.defaults, notebooks.downloader,
                                                   [](std::int64_t, std::int64_t, std::int64_t) { return std::nullopt; },
                                                   &missing});
    view->setFixedSize(kSize);
    return view;
}

} // namespace

// Both views register at kSize, the size they are fixed to.
QUORVEL_GALLERY_VIEW("canvasVC", canvas, kSize);
QUORVEL_GALLERY_VIEW("canvasVC_noPdfPlugin", canvasWithoutPlugin, kSize);
