// Draws the weather icons, one per weather code (0 晴 .. 32 霾), as two strip
// pictures: il_weather_32.png (33 icons of 42 x 30) and il_weather_16.png
// (33 icons of 28 x 16). Shapes are laid out on a 42 x 30 grid and scaled;
// nothing is antialiased and every colour has red of at least 128, so the
// red-only planes of the play files keep the whole picture.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kSun(255, 210, 0);
const QColor kCloud(235, 235, 235);
const QColor kDarkCloud(170, 170, 175);
const QColor kRain(140, 190, 255);
const QColor kSnow(255, 255, 255);
const QColor kBolt(255, 230, 60);
const QColor kFog(190, 190, 190);
const QColor kDust(225, 170, 90);

// Shared drawing kit for one icon cell: every helper works in the 42 x 30 grid and sets its own
// pen and brush, so within an icon each later call paints over earlier ones; small is true only
// for the 16-pixel strip.
struct Pad {
    QPainter& p;
    bool small;

    // Width 0 makes a cosmetic pen that stays one device pixel wide after scaling; any other width
    // is in grid units and shrinks with the strip, and flat caps keep line ends exactly at their
    // points.
    void pen(const QColor& c, qreal width = 0) {
        QPen pen(c);
        pen.setWidthF(width);
        pen.setCosmetic(width == 0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
    }
    // Fills a disc, then draws eight rays at 45 degree steps from r+2 to r+5 out of the centre,
    // leaving a gap; for r = 7 at (21, 15) the first ray runs from (30, 15) to (33, 15).
    void sun(qreal cx, qreal cy, qreal r, bool rays = true) {
        p.setBrush(kSun);
        pen(kSun);
        p.drawEllipse(QPointF(cx, cy), r, r);
        if (!rays) return;
        pen(kSun, small ? 0 : 1.5);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 3.14159265 / 4;
            p.drawLine(QPointF(cx + std::cos(a) * (r + 2), cy + std::sin(a) * (r + 2)),
                       QPointF(cx + std::cos(a) * (r + 5), cy + std::sin(a) * (r + 5)));
        }
    }
    // Three overlapping ellipses give the bumps and the rectangle flattens the lower 40 percent of
    // the box; simplified() merges them into one outline so stroking it draws only the outer edge.
    QPainterPath cloudPath(qreal x, qreal y, qreal w, qreal h) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(QRectF(x, y + h * 0.35, w * 0.42, h * 0.65));
        path.addEllipse(QRectF(x + w * 0.22, y, w * 0.5, h * 0.9));
        path.addEllipse(QRectF(x + w * 0.55, y + h * 0.3, w * 0.45, h * 0.7));
        path.addRect(QRectF(x + w * 0.2, y + h * 0.6, w * 0.62, h * 0.4));
        return path.simplified();
    }
    // A cloud with a black rim, so that it stays apart from what lies behind.
    void cloud(qreal x, qreal y, qreal w, qreal h, const QColor& c = kCloud) {
        // The black 2.5-unit rim is stroked first and the fill then covers its inner half, so
        // about 1.25 units of black stays outside; drawing in the other order would paint black
        // over the cloud.
        const QPainterPath path = cloudPath(x, y, w, h);
        p.setBrush(Qt::NoBrush);
        pen(Qt::black, 2.5);
        p.drawPath(path);
        p.setBrush(c);
        pen(c);
        p.drawPath(path);
    }
    // Splits 26 units starting at x = 10 into equal slots and puts one drop, slanting 2 units
    // left, in the middle of each; two drops land at x = 16.5 and 29.5. With rising, lengths grow
    // left to right, so four drops of length 8 run from 5 up to 8.
    void drops(int count, qreal top = 21, qreal len = 6, bool rising = false) {
        pen(kRain, small ? 0 : 1.5);
        // max keeps a count of 0 from dividing by zero; the loop then draws nothing.
        const qreal span = 26.0 / std::max(count, 1);
        for (int i = 0; i < count; ++i) {
            const qreal x = 10 + span * i + span / 2;
            const qreal l = rising ? len * (0.5 + 0.5 * (i + 1) / count) : len;
            p.drawLine(QPointF(x, top), QPointF(x - 2, top + l));
        }
    }
    void flake(qreal cx, qreal cy, qreal r) {
        pen(kSnow, small ? 0 : 1.2);
        p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
        // The two diagonals only appear on the large strip and for radius 2.5 or more.
        if (r >= 2.5 && !small) {
            p.drawLine(QPointF(cx - r * 0.7, cy - r * 0.7), QPointF(cx + r * 0.7, cy + r * 0.7));
            p.drawLine(QPointF(cx - r * 0.7, cy + r * 0.7), QPointF(cx + r * 0.7, cy - r * 0.7));
        }
    }
    // Spreads flakes over 28 units from x = 8, all on y = 25; with rising, three flakes get radii
    // 2.5, 3 and 3.5, while four start at 2.375 and so the first one has no diagonals.
    void flakes(int count, bool rising = false) {
        const qreal span = 28.0 / std::max(count, 1);
        for (int i = 0; i < count; ++i) {
            const qreal r = small ? 3 : rising ? 2 + 1.5 * (i + 1) / count : 3;
            flake(8 + span * i + span / 2, 25, r);
        }
    }
    void hail(int count) {
        p.setBrush(kSnow);
        pen(kSnow);
        // Pellets are 9 units apart from x = 12, so three of them sit at 12, 21 and 30.
        for (int i = 0; i < count; ++i) p.drawEllipse(QPointF(12 + 9 * i, 25), 1.6, 1.6);
    }
    // A filled seven-point zigzag whose tip reaches y + 11; it is drawn after the cloud so it lies
    // across it.
    void bolt(qreal x, qreal y) {
        p.setBrush(kBolt);
        pen(kBolt);
        const QPointF pts[] = {{x + 3, y},     {x - 2, y + 6}, {x + 1, y + 6}, {x - 2, y + 11},
                               {x + 5, y + 4}, {x + 2, y + 4}, {x + 5, y}};
        p.drawPolygon(pts, 7);
    }
    // Builds its own pen instead of using pen() so that it can set a dash pattern of 4 on and 2
    // off, measured in pen widths.
    void hlines(const QColor& c, std::initializer_list<qreal> ys, qreal x0 = 4, qreal x1 = 38, bool dashed = false) {
        QPen pe(c);
        pe.setWidthF(small ? 0 : 1.5);
        pe.setCosmetic(small);
        if (dashed) pe.setDashPattern({4, 2});
        p.setPen(pe);
        for (qreal y : ys) p.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    void dots(const QColor& c, std::initializer_list<QPointF> at) {
        p.setBrush(c);
        pen(c);
        // Each point becomes a filled 2 x 2 square centred on it.
        for (const QPointF& q : at) p.drawRect(QRectF(q.x() - 1, q.y() - 1, 2, 2));
    }
    void swirl(qreal cx, qreal cy, qreal r) {
        pen(kDust, small ? 0 : 1.5);
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: the outer arc leaves a 60 degree gap and
        // the inner arc, at half the radius, turns the other way to give the curl.
        p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), 30 * 16, 300 * 16);
        p.drawArc(QRectF(cx - r / 2, cy - r / 2, r, r), 200 * 16, 270 * 16);
    }
    void wind(std::initializer_list<qreal> ys) {
        pen(kDust, small ? 0 : 1.5);
        p.setBrush(Qt::NoBrush);
        for (qreal y : ys) {
            QPainterPath path(QPointF(4, y));
            // Each gust is a gentle S from x = 4 to x = 36 and ends one unit above where it began.
            path.cubicTo(QPointF(14, y - 3), QPointF(24, y + 3), QPointF(36, y - 1));
            p.drawPath(path);
        }
    }
};

using Draw = std::function<void(Pad&)>;

// Cloud box shared by most rain and snow icons; its base sits at y = 19, just above drops starting
// at y = 20 or 21.
void rainCloud(Pad& d) { d.cloud(6, 2, 30, 17); }

// The position in the list is the weather code. The list is built once, on the first call, and
// main checks that it holds 33 entries before anything is drawn.
const std::vector<Draw>& icons() {
    static const std::vector<Draw> list = {
        [](Pad& d) { d.sun(21, 15, 7); },  // 0 晴
        [](Pad& d) {
            // The sun comes first so the cloud hides part of it.
            d.sun(14, 11, 6);
            d.cloud(12, 10, 28, 17);
        },  // 1 多云
        [](Pad& d) {
            // The dark cloud is drawn first so that it sits behind the light one.
            d.cloud(14, 1, 26, 15, kDarkCloud);
            d.cloud(2, 9, 30, 18);
        },  // 2 阴
        [](Pad& d) {
            d.sun(12, 8, 5);
            d.cloud(10, 4, 28, 15);
            d.drops(2);
        },  // 3 阵雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(2);
            d.bolt(20, 16);
        },  // 4 雷阵雨
        [](Pad& d) {
            rainCloud(d);
            d.hail(3);
            d.bolt(19, 15);
        },  // 5 雷阵雨伴有冰雹
        [](Pad& d) {
            rainCloud(d);
            d.drops(1);
            d.flake(30, 25, 3);
        },  // 6 雨夹雪
        [](Pad& d) {
            rainCloud(d);
            d.drops(1);
        },  // 7 小雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(2);
        },  // 8 中雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(3);
        },  // 9 大雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(4, 20, 8);
        },  // 10 暴雨
        [](Pad& d) {
            d.cloud(6, 2, 30, 17, kDarkCloud);
            d.drops(5, 20, 8);
        },  // 11 大暴雨
        [](Pad& d) {
            d.cloud(16, 0, 24, 12, kDarkCloud);
            d.cloud(2, 4, 30, 15);
            d.drops(6, 20, 9);
        },  // 12 特大暴雨
        [](Pad& d) {
            d.sun(12, 8, 5);
            d.cloud(10, 4, 28, 15);
            d.flakes(2);
        },  // 13 阵雪
        [](Pad& d) {
            rainCloud(d);
            d.flakes(1);
        },  // 14 小雪
        [](Pad& d) {
            rainCloud(d);
            d.flakes(2);
        },  // 15 中雪
        [](Pad& d) {
            rainCloud(d);
            d.flakes(3);
        },  // 16 大雪
        [](Pad& d) {
            d.cloud(6, 2, 30, 17, kDarkCloud);
            d.flakes(4);
        },  // 17 暴雪
        [](Pad& d) {
            d.hlines(kFog, {6, 12, 18, 24}, 4, 38, true);
        },  // 18 雾
        [](Pad& d) {
            rainCloud(d);
            d.drops(2, 20, 5);
            d.hlines(kSnow, {28}, 8, 34);
        },  // 19 冻雨
        [](Pad& d) {
            d.swirl(15, 15, 10);
            d.dots(kDust, {{30, 8}, {34, 15}, {29, 22}, {36, 25}});
        },  // 20 沙尘暴
        [](Pad& d) {
            rainCloud(d);
            d.drops(2, 20, 8, true);
        },  // 21 小到中雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(3, 20, 8, true);
        },  // 22 中到大雨
        [](Pad& d) {
            rainCloud(d);
            d.drops(4, 20, 9, true);
        },  // 23 大到暴雨
        [](Pad& d) {
            d.cloud(6, 2, 30, 17, kDarkCloud);
            d.drops(5, 20, 9, true);
        },  // 24 暴雨到大暴雨
        [](Pad& d) {
            d.cloud(16, 0, 24, 12, kDarkCloud);
            d.cloud(2, 4, 30, 15);
            d.drops(6, 20, 9, true);
        },  // 25
        [](Pad& d) {
            rainCloud(d);
            d.flakes(2, true);
        },  // 26 小到中雪
        [](Pad& d) {
            rainCloud(d);
            d.flakes(3, true);
        },  // 27 中到大雪
        [](Pad& d) {
            d.cloud(6, 2, 30, 17, kDarkCloud);
            d.flakes(4, true);
        },  // 28 大到暴雪
        [](Pad& d) {
            d.hlines(kFog, {10, 20}, 4, 38, true);
            d.dots(kDust, {{8, 5}, {20, 15}, {32, 6}, {14, 25}, {30, 26}});
        },  // 29 浮尘
        [](Pad& d) {
            d.wind({8, 16, 24});
            d.dots(kDust, {{10, 12}, {24, 20}, {34, 11}});
        },  // 30 扬沙
        [](Pad& d) {
            d.swirl(21, 15, 13);
            d.dots(kDust, {{4, 4}, {38, 5}, {5, 26}, {37, 26}, {21, 15}});
        },  // 31 强沙尘暴
        [](Pad& d) {
            d.sun(21, 11, 6, false);
            d.hlines(kFog, {8, 15, 22, 27}, 3, 39);
        },  // 32 霾
    };
    return list;
}

// Paints every icon side by side into one black strip, one w x h cell per code.
QImage strip(int w, int h) {
    const auto& list = icons();
    QImage img(w * int(list.size()), h, QImage::Format_RGB888);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < list.size(); ++i) {
        p.save();
        // The clip stops rays and cloud rims from running into the next cell, and save/restore
        // clears the clip and transform before the next icon.
        p.setClipRect(int(i) * w, 0, w, h);
        p.translate(int(i) * w, 0);
        // Maps the 42 x 30 grid onto the cell: 1:1 for 42 x 30, and about 0.67 by 0.53 for 28 x
        // 16.
        p.scale(w / 42.0, h / 30.0);
        // Thin lines switch to one-pixel cosmetic pens whenever the cell is shorter than the grid.
        Pad pad{p, h < 30};
        list[i](pad);
        p.restore();
    }
    return img;
}

}  // namespace

// Exits with 2 on wrong usage, 3 if the icon list is not 33 long, 1 if a save fails and 0 on
// success.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_weather_icons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (icons().size() != 33) return 3;
    const bool ok =
        strip(42, 30).save(folder + "/il_weather_32.png") && strip(28, 16).save(folder + "/il_weather_16.png");
    return ok ? 0 : 1;
}
