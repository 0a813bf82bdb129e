// The notebook canvas against a temporary database and notebook folder, a loopback package server
// and PDFs written for the test.
#include "bridge/CanvasViewController.h"

#include "fakes/FakeHttpServer.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/QuorvelDatabase.h"
#include "store/StoreTestSupport.h"
#include "store/ZipTestSupport.h"
#include "store/db/DefaultDatabase.h"
#include "store/notebooks/NoteDataTaskHelper.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace quorvel;
using quorvel::bridge::CanvasServices;
using quorvel::bridge::CanvasViewController;
using quorvel::fakes::FakeHttpResponse;

namespace {

const std::string kPgdef = "<pgdef version='1'><book><section>3</section><owner>27</owner><code>570</code></book></pgdef>";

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

class Canvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::widgetApplication(); }

    Canvas()
    {
        const auto error = store::configureDatabase(temp_.path() / "default.realm");
        EXPECT_FALSE(error) << *error;
        defaults_->set("noteDataDestination", QUrl::fromLocalFile(QString::fromStdString(notebooks().string()))
                                                  .toString()
                                                  .toStdString());
    }
    ~Canvas() override { store::setDefaultConfiguration({}); }

    fs::path notebooks() const { return temp_.path() / "NoteData"; }
    fs::path package() const { return notebooks() / "3_27_570"; }

    void storeRecord()
    {
        store::NoteServerNoteData note;
        note.section_id = 3;
        note.owner_id = 27;
        note.note_id = 570;
        note.zipfile = server_.url("/note_570.zip").toString().toStdString();
        ASSERT_TRUE(store::replaceNoteServerNoteData({note}));
    }
    std::unique_ptr<CanvasViewController> canvas()
    {
        return std::make_unique<CanvasViewController>(CanvasServices{*defaults_, downloader_, {}});
    }
    static bool showsNothing(const CanvasViewController& canvas)
    {
        const QPdfDocument* document = canvas.pdfView()->document();
        return !document || document->pageCount() == 0;
    }

    store::test::TempDir temp_;
    fakes::FakeHttpServer server_;
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    store::NoteDataTaskHelper downloader_{[this] {
        store::NoteDataTaskHelper::Config config;
        config.defaults = defaults_;
        return config;
    }()};
};

} // namespace

TEST_F(Canvas, WithoutTheNotebookRecordItStaysEmptyAndAsksForNothing)
{
    fs::create_directories(package());
    const auto view = canvas();
    EXPECT_TRUE(showsNothing(*view));
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_EQ(view->lastLoginAccount(), "Guest");
}

TEST_F(Canvas, WithoutThePackageFolderItStartsOneDownloadAndShowsNothingEvenOnceItArrived)
{
    storeRecord();
    const fs::path made = temp_.path() / "made.pdf";
    writePdf(made, 2);
    const fs::path zip = temp_.path() / "made.zip";
    ASSERT_TRUE(store::test::makeZip(zip, {{"note_570.pgdef", kPgdef}, {"note_570.pdf", store::test::readBytes(made)}}));
    server_.respond("/note_570.zip", FakeHttpResponse(200, QByteArray::fromStdString(store::test::readBytes(zip))));

    const auto view = canvas();
    ASSERT_TRUE(test::processEventsUntil([&] { return fs::exists(package() / "note_570.pdf"); }));
    downloader_.waitUntilIdle();
    EXPECT_EQ(server_.requests().size(), 1);
    EXPECT_TRUE(showsNothing(*view));
}

TEST_F(Canvas, APackageShowsItsFirstPageOrItsSecondWhenThereIsOne)
{
    storeRecord();
    for (const int pages : {1, 2, 3}) {
        SCOPED_TRACE(pages);
        store::test::writeFile(package() / "note_570.pgdef", kPgdef);
        writePdf(package() / "note_570.pdf", pages);
        const auto view = canvas();
        ASSERT_FALSE(showsNothing(*view));
        EXPECT_EQ(view->pdfView()->document()->pageCount(), pages);
        EXPECT_EQ(view->pdfView()->pageNavigator()->currentPage(), pages == 1 ? 0 : 1);
        EXPECT_EQ(view->pdfView()->pageMode(), QPdfView::PageMode::SinglePage);
        EXPECT_EQ(view->pdfView()->zoomMode(), QPdfView::ZoomMode::FitInView);
        view->setZoomFactor(9.0);
        EXPECT_EQ(view->pdfView()->zoomFactor(), 5.0);
        view->setZoomFactor(0.01);
        EXPECT_EQ(view->pdfView()->zoomFactor(), 0.1);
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
        fs::create_directories(package());
        EXPECT_TRUE(showsNothing(*canvas()));
    }
    EXPECT_TRUE(server_.requests().isEmpty());
}
