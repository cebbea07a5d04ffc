#include "app_style.h"

#include <QGroupBox>
#include <QImageReader>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

#include "lazy_icon.h"

QIcon app_style::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    if (which >= SP_CustomBase || !baseStyle()) return QProxyStyle::standardIcon(which, option, widget);
    // The base styles make a standard icon from the option's common part
    // (direction, state, palette) only; that part is kept for later.
    const bool has_option = option != nullptr;
    const QStyleOption kept = has_option ? *option : QStyleOption();
    return lazy_icon([base = QPointer<QStyle>(baseStyle()), which, has_option, kept,
                      shown_on = QPointer<const QWidget>(widget)] {
        return base ? base->standardIcon(which, has_option ? &kept : nullptr, shown_on.data()) : QIcon();
    });
}

void app_style::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == PE_FrameGroupBox && option && baseStyle() && baseStyle()->name() == QLatin1String("fusion")) {
        if (!group_frame_read_) {
            group_frame_read_ = true;
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                                "png");
            reader.setAutoDetectImageFormat(false);
            group_frame_ = QPixmap::fromImage(reader.read());
        }
        if (!group_frame_.isNull()) {
            // Fusion's frame starts below the title row, or a few pixels down
            // when the box has neither title nor check box.
            constexpr int kTopMargin = 3;
            const auto* box = qobject_cast<const QGroupBox*>(widget);
            const int top = box && !box->isCheckable() && box->title().isEmpty()
                                ? kTopMargin
                                : qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                       option->fontMetrics.height()) +
                                      kTopMargin;
            qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), group_frame_);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
