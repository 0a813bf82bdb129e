/*
 * Declares ColorButton, a flat QPushButton that paints itself from colorButtonLook(), and three
 * final subclasses that fix its kind to blue, white or black.
 */
#pragma once

#include "shell/controls/ButtonLooks.h"

#include <QPushButton>

// The program's colour buttons: flat, drawn in the theme's colours, with a hover border and a hand
// cursor while enabled (see colorButtonLook).
namespace quorvel::shell {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    ColorButton(ColorButtonKind kind, const QString& text, QWidget* parent);

    ColorButtonLook look() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void crossed(bool entered);

    // Fixed at construction by the subclass; every look is computed from it.
    const ColorButtonKind kind_;
    bool hovered_ = false;
    // Set by the pressed signal and cleared by crossed(); it is passed into ColorButtonState as
    // pressedSinceEntered.
    bool pressedSinceEntered_ = false;
};

class BlueButton final : public ColorButton {
    Q_OBJECT
public:
    // The default arguments allow a button with no text and no parent.
    explicit BlueButton(const QString& text = {}, QWidget* parent = nullptr)
        : ColorButton(ColorButtonKind::blue, text, parent) {}
};

class WhiteButton final : public ColorButton {
    Q_OBJECT
public:
    explicit WhiteButton(const QString& text = {}, QWidget* parent = nullptr)
        : ColorButton(ColorButtonKind::white, text, parent) {}
};

class BlackButton final : public ColorButton {
    Q_OBJECT
public:
    explicit BlackButton(const QString& text = {}, QWidget* parent = nullptr)
        : ColorButton(ColorButtonKind::black, text, parent) {}
};

} // namespace quorvel::shell
