// Notebook covers from a loopback server: what is taken, what is refused, and where a late one lands.
#include "OfflineSheetFixture.h"

#include "fakes/FakeHttpServer.h"
#include "views/offline/NoteCoverLoader.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTableWidget>

using namespace quorvel;
using namespace quorvel::views;
using quorvel::fakes::FakeHttpResponse;

namespace {

QByteArray png(QColor colour)
{
    // A 12 by 16 image of one colour, saved as PNG into memory. A test can then check the pixel
    // colour of a loaded cover.
    QImage image(12, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class NoteCovers : public views::test::OfflineSheetFixture {
protected:
    fakes::FakeHttpServer server;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(NoteCovers, AWebImageOfAtMostFiveMebibytesIsTakenAndNothingElse)
{
    server.respond("/cover.png", FakeHttpResponse(200, png(Qt::green)));
    server.respond("/text", FakeHttpResponse(200, "not an image"));
    QByteArray huge = png(Qt::green);
    // A valid PNG followed by 6 << 20 zero bytes, 6291456 bytes more. That puts the body over the
    // five-mebibyte limit.
    huge.append(QByteArray(6 << 20, '\0'));
    server.respond("/huge.png", FakeHttpResponse(200, huge));
    struct Case {
        const char* what;
        QString address;
        bool taken;
    };
    const Case cases[] = {
        {"a PNG", server.address() + "/cover.png", true},
        {"404", server.address() + "/missing.png", false},
        {"not an image", server.address() + "/text", false},
        {"6 MiB", server.address() + "/huge.png", false},
        {"a local file", QStringLiteral("file:///etc/hostname"), false},
        {"no address", QString(), false},
    };
    std::vector<OfflineNoteKey> loaded;
    // The callback runs once per fetched note, for refused covers too, as the final count of six
    // shows.
    NoteCoverLoader loader(network, [&](const OfflineNoteKey& note, const QImage&) { loaded.push_back(note); });
    std::uint32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own note, differing only in its last field, so the loader's
        // one-fetch-per-note rule does not join cases.
        const OfflineNoteKey note{kPen, 3, 27, ++number};
        loader.fetch(note, c.address);
        loader.fetch(note, c.address);  // one fetch per note
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return loader.hasFinished(note); }));
        // A refused cover is a null image, so the second check compares against an invalid QColor.
        EXPECT_EQ(!loader.cover(note).isNull(), c.taken);
        EXPECT_EQ(loader.cover(note).isNull() ? QColor() : loader.cover(note).pixelColor(1, 1),
                  c.taken ? QColor(Qt::green) : QColor());
    }
    EXPECT_EQ(loaded.size(), std::size(cases));
    // Four requests: the PNG, the 404, the text and the oversized body.
    EXPECT_EQ(server.requests().size(), 4);  // the local file and the empty address are never asked for
}

TEST_F(NoteCovers, ALateCoverLandsOnNoOtherRow)
{
    server.respond("/610.png", FakeHttpResponse(200, png(Qt::red)));
    server.respond("/611.png", FakeHttpResponse(200, png(Qt::green)));
    server.respond("/612.png", FakeHttpResponse(200, png(Qt::blue)));
    connectPen({});
    PenOfflineDataTransferServices made = services();
    made.network = &network;
    // Each note's cover address ends in its note number, so each note's cover has its own colour.
    made.noteThumbnail = [&](const OfflineNoteKey& note) {
        return (server.address() + "/" + QString::number(note.note) + ".png").toStdString();
    };
    openSheet(std::move(made));
    settle();
    // Two lists arrive before any cover loads. Row 0 first holds 610, then 612, while 611 stays in
    // row 1.
    sheet->session().noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}});
    // Before 610's cover arrives, its row shows another note.
    sheet->session().noteListReceived(kPen, {{3, 27, 612}, {3, 27, 611}});
    const OfflineNoteKey note610{kPen, 3, 27, 610};
    const OfflineNoteKey note611{kPen, 3, 27, 611};
    const OfflineNoteKey note612{kPen, 3, 27, 612};
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] {
        const auto* loader = sheet->coverLoader();
        return loader->hasFinished(note610) && loader->hasFinished(note611) && loader->hasFinished(note612);
    }));
    // Reads the centre pixel of the cover label in column 0 of the given row.
    const auto shownColour = [&](int row) {
        const auto* table = sheet->findChild<QTableWidget*>("tableView");
        const QPixmap cover = table->cellWidget(row, 0)->findChild<QLabel*>("noteCoverImageView")->pixmap();
        const QImage image = cover.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // Row 0 shows 612's blue, not the red of 610 that loaded for it earlier.
    EXPECT_EQ(shownColour(0), QColor(Qt::blue));
    EXPECT_EQ(shownColour(1), QColor(Qt::green));
    // One request per note: 611 appears in both lists but is asked for once.
    EXPECT_EQ(server.requests().size(), 3);
}
