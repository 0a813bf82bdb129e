#pragma once

#include <QFrame>

class QLabel;

namespace quorvel::views {

// One row of the register sheet's list: the pen's name and its MAC, with a hover look ("#Bg3" with a
// "#L1" border and a hand cursor) and a selected look.
class PenRegisterTableCellView final : public QFrame {
    Q_OBJECT
public:
    explicit PenRegisterTableCellView(QWidget* parent = nullptr);

    QLabel* penNameTextField() const { return penNameTextField_; }
    QLabel* macAddressTextField() const { return macAddressTextField_; }
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* penNameTextField_ = nullptr;
    QLabel* macAddressTextField_ = nullptr;
    bool hovered_ = false;
    bool selected_ = false;
};

} // namespace quorvel::views
