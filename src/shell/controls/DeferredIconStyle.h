#pragma once

#include <QProxyStyle>

namespace quorvel::shell {

// The platform's style, except that its standard icons read their images when first drawn or measured.
// Qt's own icons are image files, and reading one makes Qt open every image-format plugin to ask
// whether it reads that file; a window's menu bar asks for one (its overflow button) as it is made,
// before the window can show, and usually never draws it.
class DeferredIconStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace quorvel::shell
