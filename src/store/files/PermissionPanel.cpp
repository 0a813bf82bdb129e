/*
 * A Qt folder chooser that closes only on a folder passing a caller's test, plus BookmarkManager's
 * factory for it. The constructor sets the dialog's options and places the message. accept() turns
 * the first selected path into a folder URL, asks enabled_, and beeps and stays open on refusal.
 * makePermissionPanel ties the test to shouldEnableURL, puts the prompt on the accept button and
 * opens at directoryPath when that parses.
 */
#include "store/files/PermissionPanel.h"

#include "store/files/BookmarkManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

namespace quorvel::store {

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
    // Qt's own dialog lays itself out in a grid; the message takes a new bottom row spanning every
    // column. Any other layout leaves the message to the title.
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
    // value(0) is an empty string when nothing is selected, and that is refused like a failed
    // test.
    const QString chosen = selectedFiles().value(0);
    if (chosen.isEmpty() || !enabled_(folderUrl(chosen.toStdString()))) {
        QApplication::beep();
        return;
    }
    QFileDialog::accept();
}

std::unique_ptr<QFileDialog> BookmarkManager::makePermissionPanel(const QString& prompt,
                                                                  const QString& directoryPath) const
{
    // The test captures this, so the BookmarkManager must outlive the panel.
    auto panel = std::make_unique<PermissionPanel>(
        [this](const QUrl& folder) { return shouldEnableURL(folder); },
        qtTrId("Dialog_Tavo_permission_request_panel_message"));
    panel->setLabelText(QFileDialog::Accept, prompt);
    // In strict mode a path that does not parse leaves the dialog at its default folder.
    const QUrl start(directoryPath, QUrl::StrictMode);
    if (start.isValid() && !directoryPath.isEmpty())
        panel->setDirectoryUrl(start);
    return panel;
}

} // namespace quorvel::store
