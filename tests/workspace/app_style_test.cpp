// The application's style draws and gives icons exactly as the platform
// style it stands in front of.
#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>

#include "workspace/app_style.h"

namespace {

// The group box is drawn with the given style at a fixed 140 x 90 and grabbed into an image, so
// two styles can be compared pixel by pixel.
QImage group_box_picture(QStyle* style, bool checkable, const QString& title) {
    QGroupBox box;
    box.setStyle(style);
    box.setCheckable(checkable);
    box.setTitle(title);
    box.resize(140, 90);
    return box.grab().toImage();
}

TEST(AppStyle, DrawsGroupBoxesAsFusionDoes) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    // Two separate fusion instances are used, one wrapped by app_style and one used directly.
    app_style style(QStyleFactory::create(QStringLiteral("fusion")));
    for (bool checkable : {false, true})
        for (const QString& title : {QString(), QStringLiteral("Title"), QStringLiteral(u"位置")})
            EXPECT_EQ(group_box_picture(&style, checkable, title), group_box_picture(fusion.get(), checkable, title))
                << checkable << title.toStdString();
}

TEST(AppStyle, GivesTheBaseStylesStandardIcons) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    app_style style(QStyleFactory::create(QStringLiteral("fusion")));
    QStyleOption right_to_left;
    right_to_left.direction = Qt::RightToLeft;
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton})
        for (const QStyleOption* option : {static_cast<const QStyleOption*>(nullptr),
                                           static_cast<const QStyleOption*>(&right_to_left)}) {
            const QIcon ours = style.standardIcon(which, option);
            const QIcon base = fusion->standardIcon(which, option);
            // Both styles must agree on whether an icon exists at all, and then their pixmaps must
            // match at 16 and 32 pixels.
            EXPECT_EQ(ours.isNull(), base.isNull()) << which;
            for (int size : {16, 32})
                EXPECT_EQ(ours.pixmap(size).toImage(), base.pixmap(size).toImage()) << which << " at " << size;
        }
}

}  // namespace
