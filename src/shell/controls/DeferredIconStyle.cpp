/*
 * Answers standardIcon() with icons whose images the base style makes only when they are first
 * needed. Each returned QIcon holds a DeferredStandardIconEngine that remembers the style, the
 * kind of pixmap and the layout direction. Every engine query goes through icon(), which fetches
 * the real icon once and caches it.
 */
#include "shell/controls/DeferredIconStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace quorvel::shell {
namespace {

// Stands for the base style's icon and asks for it on the first question that needs its images.
class DeferredStandardIconEngine final : public QIconEngine {
public:
    DeferredStandardIconEngine(const QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Pixmaps at scale 1.0. scaledPixmap below divides the size by the scale, so a 32×32
        // request at scale 2 asks for 16×16 logical at 2x.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStandardIconEngine"); }
    // The copy keeps the loaded flag and the icon, so a clone made after loading does not ask the
    // style again.
    QIconEngine* clone() const override { return new DeferredStandardIconEngine(*this); }

private:
    const QIcon& icon()
    {
        // QPointer becomes null if the style is destroyed; icon_ then stays an empty QIcon and
        // isNull() reports true.
        if (!loaded_ && style_) {
            // The direction of the moment it was asked for picks the image, as the base style would have.
            QStyleOption option;
            option.direction = direction_;
            icon_ = style_->standardIcon(which_, &option);
            loaded_ = true;
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    bool loaded_ = false;
    QIcon icon_;
};

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // The direction is taken now, from the option, else the widget, else the application, because
    // the real icon is made later, when these may have changed.
    const Qt::LayoutDirection direction =
        option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    // Nothing is asked of baseStyle() here; the engine asks it on first use.
    return QIcon(new DeferredStandardIconEngine(baseStyle(), standardIcon, direction));
}

} // namespace quorvel::shell
