/*
 * Test base for the import sheet. Each test gets a temp folder holding a device volume, a
 * recordings folder and a cache, along with a temp default database, in-memory user defaults that
 * point the import at those folders, and a shown parent window. open() builds an import from the
 * test's exporter and writer plus the fixture's services and shows its sheet, and the import lives
 * until that sheet is destroyed. settle() runs events until the sheet ends or completes, after
 * which tests read the database through strokes() and the folders through tree().
 */
#pragma once

#include "fakes/DefaultDatabaseScope.h"
#include "fakes/DeviceWavWriter.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "recorder/device/PenDataWriter.h"
#include "recorder/import/SaveStep.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/QuorvelDatabase.h"
#include "store/StoreTestSupport.h"
#include "store/db/DefaultDatabase.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace quorvel::recorder::test {

// An import sheet over a window, with its import, device volume, recording folder, temp database and
// scripted alerts; the answer to each alert is scripted by the test.
class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorvel::test::widgetApplication();
        // The destination is stored as the file-URL text of the recordings folder.
        defaults->set("tavoPenDataDestination",
                      QUrl::fromLocalFile(QString::fromStdString(recordings().string())).toString().toStdString());
        defaults->set("lastLoginAccount", std::string("a@example.com"));
        // The test goes on only if configureDatabase gives false for the temp database file.
        ASSERT_FALSE(store::configureDatabase(dir.path() / "default.realm", defaults));
        std::filesystem::create_directories(volume());
        presenter = new QWidget;
        presenter->resize(500, 400);
        presenter->show();
    }

    void TearDown() override
    {
        delete presenter;
        // A condition that holds at once gives queued events one pass before the next test.
        quorvel::test::processEventsUntil([] { return true; });
    }

    std::filesystem::path volume() const { return dir.path() / "media" / "KTR-M700"; }
    std::filesystem::path recordings() const { return dir.path() / "TavoData"; }
    std::filesystem::path cache() const { return dir.path() / "cache"; }

    static void put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        // The bytes are written as they are, taken as chars.
        store::test::writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }

    // Writes a device-style wav into REC on the volume, with its length and header fields taken
    // from the arguments.
    void wav(const std::string& name, double seconds, std::uint8_t flag = 0, std::uint8_t sequence = 0,
             std::uint16_t code = 0)
    {
        fakes::DeviceWavWriter writer;
        writer.seconds = seconds;
        writer.flag = flag;
        writer.sequence = sequence;
        writer.code = code;
        std::filesystem::create_directories(volume() / "REC");
        ASSERT_TRUE(writer.write(volume() / "REC" / name));
    }

    // Every item below a folder with its bytes ("/" for a folder).
    static std::map<std::string, std::string> tree(const std::filesystem::path& root)
    {
        std::map<std::string, std::string> items;
        // A missing root gives an empty map, so a folder that was never made compares equal to an
        // empty tree.
        if (!std::filesystem::exists(root))
            return items;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Keys are paths relative to root; a directory maps to "/" instead of its contents.
            items[entry.path().lexically_relative(root).string()] =
                entry.is_directory() ? "/" : std::string(std::istreambuf_iterator<char>(in), {});
        }
        return items;
    }

    // A new import in a sheet over the window, as the device panel shows it: the import goes with
    // the sheet.
    DataTransferDialog* present(DataTransferServices services, std::optional<store::ZorStorageInfoData> device)
    {
        import = std::make_unique<ImportController>(std::move(services));
        import->setZorStorageInfoData(std::move(device));
        sheet = makeDataTransferVC(presenter, *import);
        // The window is the context of both connections, so they go with it.
        QObject::connect(sheet, &DataTransferDialog::transferEnded, presenter,
                         [this](shell::SheetResponse answer) { response = answer; });
        // Resetting the import only once the sheet is destroyed keeps the sheet from outliving the
        // import it shows.
        QObject::connect(sheet, &QObject::destroyed, presenter, [this] { import.reset(); });
        sheet->present();
        return sheet;
    }

    DataTransferDialog* open(RecordingExporter& exporter, StrokeWriter& writer)
    {
        // The volume lister reports just the fixture's volume, mounted, and the device info names
        // the same folder by URL.
        return present({*defaults, notifications, processing, exporter, scheduler, writer, *alerts, cache(),
                        [this] {
                            return std::vector<store::MountedVolume>{
                                {QString::fromStdString(volume().string()), true, 1, 1}};
                        }},
                       store::ZorStorageInfoData{"KTR-M700", store::urlText(store::folderUrl(volume())), 1, 1});
    }

    // Until the sheet has ended, or is complete with its wipe done.
    bool settle()
    {
        return quorvel::test::processEventsUntil([this] {
            // sheet is a QPointer, so a destroyed sheet reads null and only the response can end
            // the wait. A complete sheet counts only once its confirm button is enabled, which
            // marks the wipe as done.
            return response.has_value() ||
                   (sheet && sheet->state() == ImportSheetFlow::State::Complete &&
                    sheet->findChild<QWidget*>("confirmButton")->isEnabled());
        });
    }

    std::vector<store::ExtensionStrokeData> strokes() const
    {
        // Sorted by dataNumber so tests can compare strokes in a stable order.
        return store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).sorted("dataNumber").list();
    }

    // Declared first so it is destroyed last, after every member that uses files inside it.
    store::test::TempDir dir;
    fakes::DefaultDatabaseScope databaseScope;
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    const std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    platform::NotificationCenter notifications;
    std::atomic<bool> processing{false};
    platform::ManualScheduler scheduler;
    // A database-backed writer that tests can hand to open() in place of a fake.
    DatabaseStrokeWriter databaseWriter;
    QWidget* presenter = nullptr;
    std::unique_ptr<ImportController> import;
    QPointer<DataTransferDialog> sheet;
    std::optional<shell::SheetResponse> response;
};

} // namespace quorvel::recorder::test
