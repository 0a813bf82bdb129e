#pragma once

#include <QScrollBar>

#include <optional>
#include <string_view>

// Flat scrollers: a track of one colour and a knob drawn as a 4-pixel bar at the knob's leading edge.
namespace quorvel::shell {

class FlatScroller : public QScrollBar {
    Q_OBJECT
public:
    // A knob without a colour name is black.
    FlatScroller(std::string_view track, std::optional<std::string_view> knob, QWidget* parent);

    // Where the knob bar is drawn, in the scroller's coordinates.
    QRect knobBarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::string_view track_;
    const std::optional<std::string_view> knob_;
};

// The left panel's pen list.
class QuorvelScroller final : public FlatScroller {
    Q_OBJECT
public:
    explicit QuorvelScroller(QWidget* parent = nullptr) : FlatScroller("#LNB_Bg2", std::nullopt, parent) {}
};

// The settings pane.
class SettingScroller final : public FlatScroller {
    Q_OBJECT
public:
    explicit SettingScroller(QWidget* parent = nullptr) : FlatScroller("#Bg1", "#L2", parent) {}
};

} // namespace quorvel::shell
