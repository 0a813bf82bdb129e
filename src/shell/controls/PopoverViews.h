#pragma once

#include <QPointer>
#include <QWidget>

// A popover's content and the flat background it puts behind the whole popover window.
namespace quorvel::shell {

// Fills all of itself with "#Bg2".
class PopoverBackgroundView final : public QWidget {
    Q_OBJECT
public:
    explicit PopoverBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Once it is in a window, puts one background view below everything in that window, sized with it.
class PopoverContentView final : public QWidget {
    Q_OBJECT
public:
    explicit PopoverContentView(QWidget* parent = nullptr);

    PopoverBackgroundView* backgroundView() const { return backgroundView_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachBackground();

    QPointer<PopoverBackgroundView> backgroundView_;
};

} // namespace quorvel::shell
