#include "picture_box.h"

#include <QPainter>

picture_box::picture_box(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void picture_box::reset_bitmap(const QColor& fill) {
    bitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB888);
    bitmap.fill(fill);
}

void picture_box::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (bitmap.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), bitmap);
}
