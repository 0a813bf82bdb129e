#pragma once

#include <QSlider>

namespace quorvel::bridge {

// The player's position slider: a thin rounded track, its played part in the accent blue, and
// the style's own knob.
class PlayerSlider final : public QSlider {
public:
    explicit PlayerSlider(QWidget* parent = nullptr);

    // How much of the track is played; 0 when the range is empty.
    static double playedFraction(int value, int minimum, int maximum);

    static constexpr qreal kBarHeight = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel::bridge
