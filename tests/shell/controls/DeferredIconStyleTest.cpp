// Qt's standard icons through the program's style: image for image those of the platform's style,
// in either direction, drawn or asked for as a pixmap.
#include "gallery/WidgetTests.h"
#include "shell/controls/DeferredIconStyle.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOption>

using quorvel::shell::DeferredIconStyle;

namespace {

QImage painted(const QIcon& icon)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

} // namespace

TEST(DeferredIconStyle, GivesThePlatformStylesStandardIcons)
{
    quorvel::test::widgetApplication();
    DeferredIconStyle style;
    const QStyle& platform = *style.baseStyle();
    for (const QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack,
                                               QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << "icon " << which << " direction " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon deferred = style.standardIcon(which, &option);
            const QIcon direct = platform.standardIcon(which, &option);
            EXPECT_EQ(deferred.isNull(), direct.isNull());
            EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
            EXPECT_EQ(deferred.actualSize(QSize(64, 64)), direct.actualSize(QSize(64, 64)));
            for (const int side : {16, 32})
                EXPECT_EQ(deferred.pixmap(side).toImage(), direct.pixmap(side).toImage()) << side;
            EXPECT_EQ(painted(deferred), painted(direct));
        }
    }
    // The back arrow is the one that turns with the direction: both directions were really asked for.
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage(),
              style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage());
}
