#pragma once
// The application's style: the platform's own, without its cost at start.
// Qt reads its built-in pictures by file name, and each such read makes it
// load every image-format plugin on the system to ask whether it reads PNG
// (tens of milliseconds, once per run). This style
// - makes a standard icon only when it is first drawn or measured: the menu
//   bar's and tool bars' extension buttons ask for theirs as they are made
//   and show them only when a bar is too narrow for its items;
// - draws Fusion's group box frame from the same picture read as PNG by
//   name, pixel for pixel as Fusion draws it.
#include <QPixmap>
#include <QProxyStyle>

class app_style : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QPixmap group_frame_;
    mutable bool group_frame_read_ = false;
};
