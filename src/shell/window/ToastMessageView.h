#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QFrame;

namespace quorvel::shell {

// A short message on a dark rounded card with a shadow. The caller sets the text through
// toastMessageTextField() and shows or hides the view.
class ToastMessageView final : public QWidget {
    Q_OBJECT
public:
    explicit ToastMessageView(QWidget* parent = nullptr);

    QFrame* contentView() const { return contentView_; }
    QLabel* toastMessageTextField() const { return toastMessageTextField_; }

private:
    QFrame* contentView_ = nullptr;
    QPointer<QLabel> toastMessageTextField_;
};

} // namespace quorvel::shell
