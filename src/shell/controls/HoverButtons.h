#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

// Borderless buttons that only add hover effects.
namespace quorvel::shell {

// Underlined while the pointer is over it (enabled only), with a hand cursor.
class NoBorderAddBottomLayerButton final : public QPushButton {
    Q_OBJECT
public:
    explicit NoBorderAddBottomLayerButton(const QString& text = {}, QWidget* parent = nullptr);

    // The text and underline colour; the palette's text and grey without one.
    void setContentTintColor(std::optional<QColor> color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QColor> tint_;
};

// A hand cursor while enabled, and a help tooltip chosen by its object name: "ombrithHelpButton" and
// "synchronizeHelpButton" have one; any other name gets none from the button.
class OnlyCursorChangeButton final : public QPushButton {
    Q_OBJECT
public:
    explicit OnlyCursorChangeButton(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace quorvel::shell
