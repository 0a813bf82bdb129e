#pragma once

#include "QuickAccessFakes.h"
#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "shell/window/Alerts.h"
#include "shell/window/RightItemHost.h"
#include "store/files/BookmarkManager.h"
#include "store/files/VolumeIdentity.h"
#include "views/quickaccess/QuickAccessBoxes.h"
#include "views/quickaccess/TavoAccess.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

// A recording device in a temporary folder, the user's consent in a temporary "Bookmarks.dict",
// and the answers of the store over them.
struct TavoWorld {
    explicit TavoWorld(fakes::FakeMounts& mounts) : mounts(mounts) {}

    // The device's folder; its version file holds `version` (none: no file).
    void makeDevice(std::optional<QByteArray> version = QByteArray("1.0"))
    {
        QDir().mkpath(devicePath + QStringLiteral("/System"));
        if (version) {
            QFile file(devicePath + QStringLiteral("/System/ver.txt"));
            file.open(QIODevice::WriteOnly);
            file.write(*version);
        }
    }
    // The device, already mounted.
    void mountDevice(std::optional<QByteArray> version = QByteArray("1.0"))
    {
        makeDevice(std::move(version));
        mounts.mounts.push_back({devicePath, true, 8'000'000'000, 6'000'000'000});
    }
    // The device mounting now, as the watcher reports it.
    void mountNow(fakes::FakeVolumeWatcher& volumes)
    {
        makeDevice();
        volumes.mount(devicePath.toUtf8().constData());
    }
    QString deviceUrl() const { return store::urlText(store::folderUrl(devicePath.toStdString())); }
    void grant() { bookmarks.saveBookmarkData(store::folderUrl(devicePath.toStdString())); }
    bool hasBookmarkFile() const { return QFile::exists(root.filePath(QStringLiteral("Bookmarks.dict"))); }

    fakes::FakeMounts& mounts;
    QTemporaryDir root;
    // A name that URL texts must encode.
    QString devicePath = root.filePath(QStringLiteral("media/KTR-M700 Office"));
    store::BookmarkManager bookmarks{mounts, store::volumeIdentity, [this]() -> std::optional<std::filesystem::path> {
                                         return root.filePath(QStringLiteral("Bookmarks.dict")).toStdString();
                                     }};
    views::StoreTavoAccess tavo{mounts, bookmarks};
};

// The quick-access panel with its real boxes in a window beside a recording right item, with
// scripted alerts and a recording desktop.
struct BoxesWorld {
    ~BoxesWorld() { delete window; }

    // Made and shown; the deferred first click on the pens box has run.
    views::QuickAccessSplitViewController& show()
    {
        window = new QWidget;
        auto* row = new QHBoxLayout(window);
        views::QuickAccessServices services = world.services();
        services.makeBoxActions = views::makeQuickAccessBoxes({device.tavo, device.bookmarks, opener, *alerts});
        panel = new views::QuickAccessSplitViewController(services);
        panel->setFixedWidth(260);
        // The right item records what it is asked to show and shows stand-ins.
        rightItem = new shell::RightItemHost([this](std::string_view identifier) -> QWidget* {
            installed.emplace_back(identifier);
            return nullptr;
        });
        row->addWidget(panel);
        row->addWidget(rightItem, 1);
        window->resize(1000, 700);
        window->show();
        processEventsUntil([this] { return panel->focusedBox() == views::FocusedQuickAccessBox::QuorvelBox; });
        return *panel;
    }

    LanguageScope english{"en"};
    PanelWorld world;
    TavoWorld device{world.mounts};
    fakes::RecordingOpener opener;
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    QWidget* window = nullptr;
    views::QuickAccessSplitViewController* panel = nullptr;
    shell::RightItemHost* rightItem = nullptr;
    std::vector<std::string> installed;
};

} // namespace quorvel::test
