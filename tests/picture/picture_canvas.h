#pragma once
// The canvas the picture tests draw on: a 24-bit picture, as the work
// pictures are, filled with a colour no picture here has, so that what was
// drawn and what was left alone can be told apart.
#include <QImage>
#include <QPainter>

namespace ptest {

inline const QRgb kBackground = qRgb(1, 2, 3);

inline QImage canvas(int w = 8, int h = 8) {
    QImage c(w, h, QImage::Format_RGB888);
    c.fill(kBackground);
    return c;
}

inline bool untouched(const QImage& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != kBackground) return false;
    return true;
}

inline bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// One frame drawn on black the way a page is drawn.
inline QImage onBlack(const QImage& ready) {
    QImage page(ready.size(), QImage::Format_RGB888);
    page.fill(Qt::black);
    QPainter(&page).drawImage(QPoint(0, 0), ready);
    return page;
}

}  // namespace ptest
