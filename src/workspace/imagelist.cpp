// The tool bar's and screen tree's pictures.
#include "imagelist.h"

#include <QPainter>
#include <QPainterPath>

#include "lazy_icon.h"

namespace {

void text_glyph(QPainter& p, const QRectF& r, const QString& t, const QColor& c, double scale = 0.8) {
    QFont f = p.font();
    f.setPixelSize(qMax(6, int(r.height() * scale)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

// Drawn on a 24-unit grid; the painter is scaled to the wanted size.
void draw(QPainter& p, int index) {
    const QColor ink(40, 60, 110), red(210, 40, 40), green(40, 150, 60), blue(40, 100, 200), amber(230, 150, 20);
    p.setPen(QPen(ink, 1.5));
    switch (index) {
    case 1:  // new: a page with a folded corner
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{5, 2}, {15, 2}, {20, 7}, {20, 22}, {5, 22}}));
        p.drawPolyline(QPolygonF({{15, 2}, {15, 7}, {20, 7}}));
        break;
    case 2:  // open: a folder
        p.setBrush(QColor(250, 210, 90));
        p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}}));
        break;
    case 3:  // save: a disk
        p.setBrush(blue);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        break;
    case 4:  // program: a film frame
        p.setBrush(QColor(90, 90, 100));
        p.drawRect(QRectF(2, 5, 20, 14));
        p.setBrush(QColor(150, 200, 255));
        p.drawRect(QRectF(6, 8, 12, 8));
        break;
    case 5:  // subtitle: a line of text moving left
        text_glyph(p, QRectF(0, 0, 24, 18), QStringLiteral("abc"), ink, 0.5);
        p.drawLine(QPointF(4, 19), QPointF(20, 19));
        p.drawLine(QPointF(4, 19), QPointF(8, 16));
        break;
    case 6:  // image/text: a picture
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 4, 20, 16));
        p.setBrush(green);
        p.drawPolygon(QPolygonF({{4, 18}, {10, 10}, {14, 15}, {17, 12}, {20, 18}}));
        p.setBrush(amber);
        p.drawEllipse(QPointF(17, 8), 2, 2);
        break;
    case 7:  // time: digits
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRectF(1, 5, 22, 14));
        text_glyph(p, QRectF(1, 5, 22, 14), QStringLiteral("12"), red, 0.9);
        break;
    case 8:  // dial: a clock face
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 12), QPointF(12, 6));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case 9:  // delete: a cross
        p.setPen(QPen(red, 3));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case 10:  // preview: a play triangle
        p.setBrush(green);
        p.drawPolygon(QPolygonF({{6, 4}, {20, 12}, {6, 20}}));
        break;
    case 11:  // stop: a square
        p.setBrush(red);
        p.drawRect(QRectF(5, 5, 14, 14));
        break;
    case 12:  // send: an arrow to a screen
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(12, 4, 10, 16));
        p.setPen(QPen(blue, 3));
        p.drawLine(QPointF(2, 12), QPointF(10, 12));
        p.drawLine(QPointF(6, 8), QPointF(10, 12));
        p.drawLine(QPointF(6, 16), QPointF(10, 12));
        break;
    case 13:  // 3GPRS: an antenna
        p.drawLine(QPointF(12, 8), QPointF(12, 22));
        p.drawArc(QRectF(6, 2, 12, 12), 30 * 16, 120 * 16);
        p.drawArc(QRectF(2, -2, 20, 20), 30 * 16, 120 * 16);
        break;
    case 14:  // festival: a lantern
        p.setBrush(red);
        p.drawEllipse(QRectF(5, 5, 14, 14));
        p.drawLine(QPointF(12, 1), QPointF(12, 5));
        p.drawLine(QPointF(12, 19), QPointF(12, 23));
        break;
    case 15:  // USB: a plug
        p.setBrush(QColor(120, 120, 130));
        p.drawRect(QRectF(8, 10, 8, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 6, 7));
        break;
    case 16:  // multi-function: four squares
        p.setBrush(red);
        p.drawRect(QRectF(3, 3, 8, 8));
        p.setBrush(green);
        p.drawRect(QRectF(13, 3, 8, 8));
        p.setBrush(blue);
        p.drawRect(QRectF(3, 13, 8, 8));
        p.setBrush(amber);
        p.drawRect(QRectF(13, 13, 8, 8));
        break;
    case 17:  // timer: an hourglass
        p.setBrush(amber);
        p.drawPolygon(QPolygonF({{5, 3}, {19, 3}, {12, 12}, {19, 21}, {5, 21}, {12, 12}}));
        break;
    case 18:  // dynamic drawing: a pencil stroke
        p.setPen(QPen(blue, 2));
        p.drawPolyline(QPolygonF({{3, 18}, {8, 8}, {13, 16}, {18, 5}, {21, 10}}));
        break;
    case 19:  // search / weather: a magnifier
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(QPen(ink, 3));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    case 20:  // brightness: a sun
        p.setBrush(amber);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 7), QPointF(0, 10));
            p.restore();
        }
        break;
    case 0:  // screen
    default:
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRectF(2, 5, 20, 13));
        p.setPen(QPen(red, 2));
        for (int x = 5; x < 21; x += 4) p.drawPoint(QPointF(x, 11));
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(12, 18), QPointF(12, 21));
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
        break;
    }
}

void clock_hands(QPainter& p, const QPointF& c, double r) {
    p.drawLine(c, c + QPointF(0, -r * 0.7));
    p.drawLine(c, c + QPointF(r * 0.5, r * 0.2));
}

// The tree's own pictures where a region kind's node needs one that says
// what the region shows; every other position draws the tool bar's picture.
bool draw_tree_picture(QPainter& p, int index) {
    const QColor ink(40, 60, 110), red(210, 40, 40), blue(40, 100, 200), amber(230, 150, 20);
    p.setPen(QPen(ink, 1.5));
    switch (index) {
    case 7:  // time: an alarm clock
        p.setBrush(red);
        p.drawEllipse(QPointF(6, 5), 3, 3);
        p.drawEllipse(QPointF(18, 5), 3, 3);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 13), 8, 8);
        clock_hands(p, QPointF(12, 13), 8);
        p.drawLine(QPointF(7, 20), QPointF(5, 23));
        p.drawLine(QPointF(17, 20), QPointF(19, 23));
        return true;
    case 8:  // dial: a clock face with its hour marks
        p.setBrush(QColor(250, 245, 225));
        p.drawEllipse(QPointF(12, 12), 10, 10);
        for (int h = 0; h < 12; ++h) {
            p.save();
            p.translate(12, 12);
            p.rotate(h * 30);
            p.drawLine(QPointF(0, -8.5), QPointF(0, h % 3 == 0 ? -6 : -7.5));
            p.restore();
        }
        clock_hands(p, QPointF(12, 12), 9);
        return true;
    case 14:  // timer: an hourglass
        p.setBrush(amber);
        p.drawPolygon(QPolygonF({{5, 3}, {19, 3}, {12, 12}, {19, 21}, {5, 21}, {12, 12}}));
        p.drawLine(QPointF(3, 2), QPointF(21, 2));
        p.drawLine(QPointF(3, 22), QPointF(21, 22));
        return true;
    case 15:  // sensor: a thermometer
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9.5, 2, 5, 15), 2.5, 2.5);
        p.setBrush(red);
        p.drawEllipse(QPointF(12, 18.5), 4, 4);
        p.setPen(QPen(red, 2));
        p.drawLine(QPointF(12, 16), QPointF(12, 8));
        return true;
    case 17: {  // dynamic font: a letter on a key cap
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 3, 3);
        QFont f = p.font();
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(blue);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        return true;
    }
    case 19:  // weather: the sun behind a cloud
        p.setBrush(amber);
        p.setPen(QPen(amber.darker(130), 1.2));
        p.drawEllipse(QPointF(8, 8), 5, 5);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -6.5), QPointF(0, -8.5));
            p.restore();
        }
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(235, 240, 250));
        {
            QPainterPath cloud;
            cloud.addEllipse(QPointF(10, 16), 4.5, 4.5);
            cloud.addEllipse(QPointF(15, 13), 5.5, 5.5);
            cloud.addEllipse(QPointF(19.5, 17), 3.5, 3.5);
            cloud.addRoundedRect(QRectF(6, 16, 17, 5.5), 2.5, 2.5);
            p.drawPath(cloud.simplified());
        }
        return true;
    default:
        return false;
    }
}

QPixmap picture(int index, int size, bool tree) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    if (!tree || !draw_tree_picture(p, index)) draw(p, index);
    return pm;
}

}  // namespace

QPixmap image_list_picture(int index, int size) { return picture(index, size, false); }

// Each picture is drawn when its icon is first shown: most are seen only
// once a menu opens, a large tool bar is chosen or a region kind is added.
static QList<QIcon> icons(int count, int size, bool tree) {
    QList<QIcon> list;
    for (int i = 0; i < count; ++i) list.append(lazy_icon([i, size, tree] { return QIcon(picture(i, size, tree)); }));
    return list;
}

QList<QIcon> image_list(int size) { return icons(kImageListCount, size, false); }

QList<QIcon> tree_image_list(int size) { return icons(kTreeImageCount, size, true); }
