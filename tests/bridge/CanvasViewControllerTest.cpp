// The notebook canvas against a temporary database and notebook folder, a loopback package server,
// PDFs written for the test and the PDF plugin the build made.
#include "bridge/CanvasViewController.h"

#include "bridge/CanvasWindowOpener.h"
#include "bridge/PdfPlugin.h"

#include "fakes/BuildPaths.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/QuorvelDatabase.h"
#include "store/StoreTestSupport.h"
#include "store/ZipTestSupport.h"
#include "store/notebooks/NoteDataTaskHelper.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace quorvel;
using quorvel::bridge::CanvasServices;
using quorvel::bridge::CanvasViewController;
using quorvel::fakes::FakeHttpResponse;

namespace {

// The definition a package carries: section 3, owner 27, code 570. These are the ids the stored
// record and the package folder name 3_27_570 use.
const std::string kPgdef = "<pgdef version='1'><book><section>3</section><owner>27</owner><code>570</code></book></pgdef>";

// Each page is labelled with its number. The painter is destroyed before the writer, which ends
// the document.
void writePdf(const fs::path& path, int pages)
{
    QPdfWriter writer(QString::fromStdString(path.string()));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 200), QStringLiteral("page %1").arg(page + 1));
    }
}

// Each test gets a fresh temporary folder holding the database and the NoteData notebook folder.
// It also gets a fake HTTP server, the PDF plugin the build made and a downloader that shares the
// fixture's defaults and loopback service configuration.
class Canvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::widgetApplication(); }

    // Configures the database file inside the temporary folder, then points noteDataDestination at
    // NoteData as a file URL.
    Canvas()
    {
        const auto error = store::configureDatabase(temp_.path() / "default.realm", defaults_);
        EXPECT_FALSE(error) << *error;
        defaults_->set("noteDataDestination", QUrl::fromLocalFile(QString::fromStdString(notebooks().string()))
                                                  .toString()
                                                  .toStdString());
    }

    fs::path notebooks() const { return temp_.path() / "NoteData"; }
    fs::path package() const { return notebooks() / "3_27_570"; }

    // Stores the note-server record for 3/27/570, with this test's server as its zipfile. A canvas
    // that lacks the package folder then has an address to fetch from.
    void storeRecord()
    {
        store::NoteServerNoteData note;
        note.section_id = 3;
        note.owner_id = 27;
        note.note_id = 570;
        note.zipfile = server_.url("/note_570.zip").toString().toStdString();
        ASSERT_TRUE(store::replaceNoteServerNoteData({note}));
    }
    // Builds the zip in the temporary folder but outside package(), so the package does not
    // already look in place. The server then answers its path with status 200 and those bytes.
    void servePackage(int pages)
    {
        const fs::path made = temp_.path() / "made.pdf";
        writePdf(made, pages);
        const fs::path zip = temp_.path() / "made.zip";
        ASSERT_TRUE(store::test::makeZip(zip, {{"note_570.pgdef", kPgdef}, {"note_570.pdf", store::test::readBytes(made)}}));
        server_.respond("/note_570.zip", FakeHttpResponse(200, QByteArray::fromStdString(store::test::readBytes(zip))));
    }
    CanvasServices services() { return CanvasServices{*defaults_, downloader_, {}, &pdf_}; }
    std::unique_ptr<CanvasViewController> canvas() { return std::make_unique<CanvasViewController>(services()); }
    // Empty means either no page view at all, as without the plugin, or a page view with no pages.
    static bool showsNothing(const CanvasViewController& canvas)
    {
        return !canvas.pageView() || canvas.pageView()->pageCount() == 0;
    }

    store::test::TempDir temp_;
    fakes::DefaultDatabaseScope databaseScope_;
    fakes::FakeHttpServer server_;
    bridge::PdfPlugin pdf_{build_paths::pdfPlugin};
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    // The shipped note server is https: the fake's plain http on loopback is a test's exception.
    const platform::ServiceConfiguration configuration_ = fakes::loopbackConfiguration("{}");
    // Declared after defaults_ and configuration_, so both exist when the lambda fills the config.
    store::NoteDataTaskHelper downloader_{[this] {
        store::NoteDataTaskHelper::Config config;
        config.defaults = defaults_;
        config.services = &configuration_;
        return config;
    }()};
};

} // namespace

TEST_F(Canvas, WithoutTheNotebookRecordItStaysEmptyAndAsksForNothing)
{
    // The folder exists but is empty, and no record is stored, so there is nothing to fetch and no
    // request goes out.
    fs::create_directories(package());
    const auto view = canvas();
    EXPECT_TRUE(showsNothing(*view));
    EXPECT_TRUE(server_.requests().isEmpty());
    // With nothing else set, the account reads Guest.
    EXPECT_EQ(view->lastLoginAccount(), "Guest");
}

TEST_F(Canvas, WithoutThePackageFolderItStartsOneDownloadAndShowsTheSecondPageOnceItArrived)
{
    storeRecord();
    servePackage(2);

    const auto view = canvas();
    // Right after construction, the download is under way and nothing is shown yet.
    EXPECT_TRUE(showsNothing(*view));
    // Loading again while the package is on its way asks for it no second time.
    view->loadNote(3, 27, 570);
    // After the pages appear, the test checks for one request, two pages with the second (index 1)
    // current, and no download still running.
    ASSERT_TRUE(test::processEventsUntil([&] { return !showsNothing(*view); }));
    EXPECT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(view->pageView()->pageCount(), 2);
    EXPECT_EQ(view->pageView()->currentPage(), 1);
    EXPECT_FALSE(view->isDownloading());
}

TEST_F(Canvas, AFailedDownloadLeavesTheCanvasEmptyAndTheNextOpeningAsksAgain)
{
    storeRecord();
    // The server answers 404, so the view ends its download with nothing shown and leaves no
    // package folder behind.
    server_.respond("/note_570.zip", FakeHttpResponse(404, "no such notebook"));
    {
        // The scope destroys the first view before the second is made.
        const auto view = canvas();
        ASSERT_TRUE(test::processEventsUntil([&] { return !view->isDownloading(); }));
        EXPECT_TRUE(showsNothing(*view));
        EXPECT_FALSE(fs::exists(package()));
    }
    // The server now has the package. A new view asks again, which makes two requests in all.
    servePackage(1);
    const auto view = canvas();
    ASSERT_TRUE(test::processEventsUntil([&] { return !showsNothing(*view); }));
    EXPECT_EQ(server_.requests().size(), 2);
}

TEST_F(Canvas, WithoutThePdfPluginItSaysSoAndStillFetchesThePackage)
{
    storeRecord();
    servePackage(1);
    // English, so the label's text is known; it must name the missing library file.
    const test::LanguageScope english("en");
    bridge::PdfPlugin missing(temp_.path() / "gone" / "quorvel-pdf.so");
    // Without the plugin there is no page view, yet the package is still downloaded and unpacked
    // into the folder.
    const CanvasViewController view({*defaults_, downloader_, {}, &missing});
    EXPECT_EQ(view.pageView(), nullptr);
    ASSERT_NE(view.unavailableLabel(), nullptr);
    EXPECT_TRUE(view.unavailableLabel()->text().contains(QStringLiteral("quorvel-pdf.so")));
    ASSERT_TRUE(test::processEventsUntil([&] { return !view.isDownloading(); }));
    EXPECT_TRUE(fs::exists(package() / "note_570.pdf"));
}

TEST_F(Canvas, TheOpenerKeepsOneWindowAndRaisesItAgain)
{
    storeRecord();
    servePackage(1);
    // The opener makes each view from the fixture's services when it needs one.
    bridge::CanvasWindowOpener opener([this] { return services(); });
    opener.open();
    const QPointer<CanvasViewController> first = opener.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isWindow());
    EXPECT_TRUE(first->isVisible());
    // A second open while the window lives keeps that same window.
    opener.open();
    EXPECT_EQ(opener.window(), first.data());
    ASSERT_TRUE(test::processEventsUntil([&] { return !showsNothing(*first); }));
    EXPECT_EQ(server_.requests().size(), 1);

    // Closing destroys the window, so the QPointer turns null. The next open makes a new window,
    // which finds the package in place and sends no request.
    first->close();
    ASSERT_TRUE(test::processEventsUntil([&] { return first.isNull(); }));
    opener.open();
    EXPECT_NE(opener.window(), nullptr);
    EXPECT_EQ(server_.requests().size(), 1) << "the package is in place";
}

TEST_F(Canvas, APackageShowsItsFirstPageOrItsSecondWhenThereIsOne)
{
    storeRecord();
    // With 1 page, index 0 is current; otherwise index 1 is. Zoom is clamped, so 9.0 becomes 5.0
    // and 0.01 becomes 0.1.
    for (const int pages : {1, 2, 3}) {
        SCOPED_TRACE(pages);
        store::test::writeFile(package() / "note_570.pgdef", kPgdef);
        writePdf(package() / "note_570.pdf", pages);
        const auto view = canvas();
        ASSERT_FALSE(showsNothing(*view));
        EXPECT_EQ(view->pageView()->pageCount(), pages);
        EXPECT_EQ(view->pageView()->currentPage(), pages == 1 ? 0 : 1);
        EXPECT_TRUE(view->pageView()->isSinglePageFitted());
        view->setZoomFactor(9.0);
        EXPECT_EQ(view->pageView()->zoomFactor(), 5.0);
        view->setZoomFactor(0.01);
        EXPECT_EQ(view->pageView()->zoomFactor(), 0.1);
    }
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(Canvas, AMissingDefinitionOrAnUnreadablePdfShowsNothing)
{
    storeRecord();
    struct Case {
        const char* what;
        bool pgdef;
        std::string pdf;  // empty: a real one-page PDF
    };
    // A pdf of "-" writes no PDF file, and an empty pdf writes a real one-page PDF.
    for (const Case& c : {Case{"no definition", false, {}}, Case{"a garbage PDF", true, "%PDF-1.7 garbage"},
                          Case{"no PDF", true, "-"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(package());
        if (c.pgdef)
            store::test::writeFile(package() / "note_570.pgdef", kPgdef);
        if (c.pdf.empty())
            writePdf(package() / "note_570.pdf", 1);
        else if (c.pdf != "-")
            store::test::writeFile(package() / "note_570.pdf", c.pdf);
        // Makes sure the package folder exists even in the case that wrote no file. The view then
        // finds a folder, and no request goes out.
        fs::create_directories(package());
        EXPECT_TRUE(showsNothing(*canvas()));
    }
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(Canvas, AFittedPageBringsNoScrollBarWhicheverSideItFitsBy)
{
    storeRecord();
    store::test::writeFile(package() / "note_570.pgdef", kPgdef);
    writePdf(package() / "note_570.pdf", 2);
    // The page fits by its height in the first two, by its width in the last.
    for (const QSize size : {QSize(420, 520), QSize(700, 300), QSize(300, 700)}) {
        SCOPED_TRACE(size.width());
        const auto view = canvas();
        ASSERT_FALSE(showsNothing(*view));
        view->resize(size);
        view->show();
        // The scroll area inside the page view is found by its object name, pdfView.
        auto* pages = view->pageView()->findChild<QAbstractScrollArea*>(QStringLiteral("pdfView"));
        ASSERT_TRUE(pages);
        // Waits until the resize reaches the scroll area, then runs one more pass of events so the
        // scroll bars settle before they are checked.
        ASSERT_TRUE(test::processEventsUntil([&] { return pages->size() == size; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(pages->verticalScrollBar()->isVisible());
        EXPECT_FALSE(pages->horizontalScrollBar()->isVisible());
    }
}
