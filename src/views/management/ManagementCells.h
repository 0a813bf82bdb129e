#pragma once

#include <QFrame>

class QLabel;

namespace quorvel::shell {
class BlackButton;
class NoBorderAddBottomLayerButton;
class WhiteButton;
}

// The rows of the management table.
namespace quorvel::views {

// A pen's row: white, and while the pointer is over it a pale blue with a blue border. Rows that
// open something show the hand cursor.
class ManagementPenRowView : public QFrame {
    Q_OBJECT
public:
    ManagementPenRowView(bool pointingHand, QWidget* parent);

    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const bool pointingHand_;
    bool hovered_ = false;
};

// A connected pen: its name, MAC address and battery, and the disconnect button. A click elsewhere
// in the row selects the pen.
class ManagementTableConnectedCellView final : public ManagementPenRowView {
    Q_OBJECT
public:
    explicit ManagementTableConnectedCellView(QWidget* parent = nullptr);

    QLabel* penNameTextField = nullptr;
    QLabel* macAddressTextField = nullptr;
    QLabel* batteryLevelImageView = nullptr;
    QLabel* batteryLevelTextField = nullptr;
    // Has no action: left out of the row.
    shell::BlackButton* movePenDataButton = nullptr;
    shell::WhiteButton* disconnectPenButton = nullptr;

Q_SIGNALS:
    void selected();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A disconnected pen: its name and MAC address, the connect and deregister buttons.
class ManagementTableDisconnctedCellView final : public ManagementPenRowView {
    Q_OBJECT
public:
    explicit ManagementTableDisconnctedCellView(QWidget* parent = nullptr);

    QLabel* penNameTextField = nullptr;
    QLabel* macAddressTextField = nullptr;
    shell::NoBorderAddBottomLayerButton* connectPenButton = nullptr;
    shell::NoBorderAddBottomLayerButton* deregisterPenButton = nullptr;
};

} // namespace quorvel::views
