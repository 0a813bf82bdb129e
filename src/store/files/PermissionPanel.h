#pragma once

#include <QFileDialog>

#include <functional>

namespace quorvel::store {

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

} // namespace quorvel::store
