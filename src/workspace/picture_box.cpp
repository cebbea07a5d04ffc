#include "picture_box.h"

#include <QPainter>

picture_box::picture_box(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void picture_box::reset_bitmap(const QColor& fill) {
    bitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB888);
    // Filled by colour, a 24-bit image goes through a painter; its pixel
    // value (R, G, B) is a plain fill.
    bitmap.fill(fill.rgb() & 0xFFFFFFu);
}

void picture_box::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (bitmap.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), bitmap);
}
