/*
 * Provides a Qt folder chooser whose accept is vetoed by a caller-supplied test, and a factory
 * that wires that test to the bookmark manager. The panel allows only directory selection and
 * shows its message under the dialog's grid or as its title. On accept it turns the chosen path
 * into a folder URL before asking the test.
 */
#include "shell/window/PermissionPanel.h"

#include "store/files/BookmarkManager.h"
#include "store/files/TavoVolumes.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

namespace quorvel::shell {

PermissionPanel::PermissionPanel(Enabled enabled, const QString& message) : enabled_(std::move(enabled))
{
    // Qt's own dialog, so that the refusal below holds and the message has a place.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setOption(QFileDialog::DontResolveSymlinks);
    setOption(QFileDialog::ReadOnly);  // no new folders
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setModal(true);
    // The message goes in a new bottom row spanning every column; without a grid layout it becomes
    // the window title.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* label = new QLabel(message, this);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        setWindowTitle(message);
    }
}

void PermissionPanel::accept()
{
    // value(0) is empty when nothing is selected, which is refused like a failed test; a refusal
    // beeps and leaves the dialog open.
    const QString chosen = selectedFiles().value(0);
    if (chosen.isEmpty() || !enabled_(store::folderUrl(chosen.toStdString()))) {
        QApplication::beep();
        return;
    }
    QFileDialog::accept();
}

std::unique_ptr<QFileDialog> makePermissionPanel(const store::BookmarkManager& bookmarks, const QString& prompt,
                                                 const QString& directoryPath)
{
    // The test captures the bookmark manager by reference, so the manager must outlive the panel.
    auto panel = std::make_unique<PermissionPanel>(
        [&bookmarks](const QUrl& folder) { return bookmarks.shouldEnableURL(folder); },
        qtTrId("Dialog_Tavo_permission_request_panel_message"));
    panel->setLabelText(QFileDialog::Accept, prompt);
    // StrictMode rejects malformed text; an invalid or empty path leaves the dialog's own starting
    // directory.
    const QUrl start(directoryPath, QUrl::StrictMode);
    if (start.isValid() && !directoryPath.isEmpty())
        panel->setDirectoryUrl(start);
    return panel;
}

} // namespace quorvel::shell
