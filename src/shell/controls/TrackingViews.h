#pragma once

#include <QFrame>
#include <QLabel>

namespace quorvel::platform {
class UserDefaults;
}

// Boxes and texts that show a hand cursor while the pointer is over them.
namespace quorvel::shell {

class TrackingBox final : public QFrame {
    Q_OBJECT
public:
    explicit TrackingBox(QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Reads "lastLoginAccount" each time the pointer enters: the guest gets no hand cursor.
class TrackingTextField final : public QLabel {
    Q_OBJECT
public:
    explicit TrackingTextField(const platform::UserDefaults& defaults, const QString& text = {},
                               QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const platform::UserDefaults& defaults_;
};

} // namespace quorvel::shell
