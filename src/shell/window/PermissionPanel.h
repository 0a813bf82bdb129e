#pragma once

#include <QFileDialog>

#include <functional>
#include <memory>

namespace quorvel::store {
class BookmarkManager;
}

namespace quorvel::shell {

// A folder chooser whose choice must pass a test; any other choice is refused and the panel stays.
class PermissionPanel : public QFileDialog {
    Q_OBJECT
public:
    using Enabled = std::function<bool(const QUrl& folder)>;
    PermissionPanel(Enabled enabled, const QString& message);

    void accept() override;

private:
    Enabled enabled_;
};

// A folder chooser that accepts only the root of the first mounted device volume.
std::unique_ptr<QFileDialog> makePermissionPanel(const store::BookmarkManager& bookmarks, const QString& prompt,
                                                 const QString& directoryPath);

} // namespace quorvel::shell
