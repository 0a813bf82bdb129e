/*
 * Builds the toast's widget tree: a transparent outer widget holding a themed rounded frame with a
 * drop shadow, which holds one centered, wrapping plain-text label.
 */
#include "shell/window/ToastMessageView.h"

#include "shell/controls/Theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvel::shell {

ToastMessageView::ToastMessageView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toastMessageView"));
    // Mouse events pass through to the widgets beneath, so the toast never blocks clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QHBoxLayout(this);
    // Room for the shadow around the card.
    outer->setContentsMargins(10, 8, 10, 12);

    contentView_ = new QFrame(this);
    contentView_->setObjectName(QStringLiteral("toastContentView"));
    // Unknown theme keys fall back to dark gray and white; HexArgb keeps each color's alpha in the
    // style sheet.
    const QColor card = Theme::color("#F1").value_or(QColor(Qt::darkGray));
    const QColor text = Theme::color("#Bg2").value_or(QColor(Qt::white));
    contentView_->setStyleSheet(QStringLiteral("#toastContentView { background: %1; border-radius: 8px; }"
                                               "QLabel { color: %2; }")
                                    .arg(card.name(QColor::HexArgb), text.name(QColor::HexArgb)));
    // The shadow is set as the frame's graphics effect, so it draws around the card alone.
    auto* shadow = new QGraphicsDropShadowEffect(contentView_);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    contentView_->setGraphicsEffect(shadow);
    outer->addWidget(contentView_);

    auto* inner = new QHBoxLayout(contentView_);
    inner->setContentsMargins(18, 10, 18, 10);
    toastMessageTextField_ = new QLabel(contentView_);
    toastMessageTextField_->setObjectName(QStringLiteral("toastMessageTextField"));
    // Plain text, so a message is never read as rich-text markup.
    toastMessageTextField_->setTextFormat(Qt::PlainText);
    toastMessageTextField_->setAlignment(Qt::AlignCenter);
    toastMessageTextField_->setWordWrap(true);
    inner->addWidget(toastMessageTextField_);
}

} // namespace quorvel::shell
