/*
 * Checks how logical fonts become Qt fonts and how text is measured and drawn: point sizes turned
 * into pixels, missing faces mapped to one installed CJK family, no antialiasing, and text turned
 * by escapement. drawGlyph measures a string with the upright extent, swaps that cell for quarter
 * turns and draws white text with a clear brush into a bitmap twice the cell's size, so any pixel
 * that spills outside the cell can be seen. The rotation tests compare each turned drawing pixel
 * by pixel with the upright one. The crispness test also compares against a committed picture made
 * by picture().
 */
#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"

#include "test_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using gfx::Bitmap;
using gfx::BrushStyle;
using gfx::Canvas;
using gfx::LogFont;

namespace {

constexpr plat::WinColor kWhite = 0xFFFFFF;

// Any nonzero pixel becomes '#', and each row ends with a newline, which matches the layout of the
// golden fixture file.
std::string picture(const Bitmap& b) {
    std::string s;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) s += b.pixel(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

Bitmap drawGlyph(const QString& text, int points, int escapement, QSize* cell = nullptr) {
    LogFont f{QStringLiteral("宋体"), points};
    f.color = kWhite;
    f.escapement = escapement;
    const QSize ext = gfx::textExtent(f, text);
    // For 900 and 2700 the text runs vertically, so the upright width and height trade places.
    const bool swap = escapement == 900 || escapement == 2700;
    const int W = swap ? ext.height() : ext.width(), H = swap ? ext.width() : ext.height();
    // Drawn where the subtitle and glyph writers draw each rotation.
    QPoint at(0, 0);
    if (escapement == 2700) at = QPoint(W, 0);
    if (escapement == 1800) at = QPoint(W, H);
    if (escapement == 900) at = QPoint(0, H);
    // The bitmap is twice the cell in each direction, so a glyph drawn past the cell still lands
    // on pixels the tests can count.
    Bitmap b(2 * W, 2 * H);
    Canvas c(b);
    c.font = f;
    // A clear brush keeps the text cell unfilled, so only glyph pixels are lit.
    c.brush.style = BrushStyle::Clear;
    c.textOut(at.x(), at.y(), text);
    if (cell) *cell = QSize(W, H);
    return b;
}

}  // namespace

TEST(Fonts, PointSizesBecomePixelsAt96Dpi) {
    // The pixel size is the point size times 96/72, rounded to the nearest pixel. For example, 11
    // pt gives 14.67, which becomes 15, and 14 pt gives 18.67, which becomes 19. Zero stays zero.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 1},   {8, 11},  {9, 12}, {10, 13},
                                         {11, 15}, {12, 16}, {14, 19}, {72, 96}};
    for (auto [pt, px] : cases) {
        EXPECT_EQ(gfx::pointsToPixels(pt), px) << pt;
        if (pt > 0) {
            EXPECT_EQ(LogFont(QStringLiteral("宋体"), pt).toQFont().pixelSize(), px);
        }
    }
    const QFont f = LogFont{}.toQFont();
    // A default LogFont already asks Qt for fonts without antialiasing, which the crispness test
    // depends on.
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
}

TEST(Fonts, WindowsAndUnknownFacesGoToTheInstalledCjkFont) {
    const QString cjk = gfx::cjkFamily();
    ASSERT_TRUE(cjk.startsWith(QStringLiteral("WenQuanYi Zen Hei")))
        << cjk.toStdString() << " (fonts-wqy-zenhei is installed by scripts/deps)";
    // The Windows face names, an unknown face and the empty name all resolve to the CJK family. An
    // installed family such as DejaVu Sans is kept.
    for (const char* name : {"宋体", "Tahoma", "SimSun", "No Such Face 123", ""}) {
        EXPECT_EQ(gfx::resolveFamily(QString::fromUtf8(name)), cjk) << name;
    }
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) {
        EXPECT_EQ(gfx::resolveFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    }
    // Qt's own matching (used by the document layout) follows the same map.
    gfx::ensureSubstitution(QStringLiteral("Another Missing Face"));
    QFont q(QStringLiteral("Another Missing Face"));
    EXPECT_EQ(QFontInfo(q).family(), cjk);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), cjk);
}

TEST(Fonts, SixteenPixelChineseGlyphIsCrispAndTheSameEveryRun) {
    QSize cell;
    const Bitmap a = drawGlyph(QStringLiteral("汉字"), 12, 0, &cell);
    // 12 pt is 16 px, so the two characters give a 32x16 cell.
    EXPECT_EQ(cell, QSize(32, 16));
    std::set<plat::WinColor> colours;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) colours.insert(a.pixel(x, y));
    EXPECT_EQ(colours, (std::set<plat::WinColor>{0, kWhite}));  // no grey: not antialiased
    const Bitmap b = drawGlyph(QStringLiteral("汉字"), 12, 0);
    // Two separate draws must give identical images, so the rendering does not vary between runs.
    EXPECT_EQ(a.image(), b.image());
    // The glyphs of the committed picture were drawn by the same fonts on
    // another run; the bitmap strike of the font must give them again.
    const QByteArray golden = testsupport::readFile(testsupport::fixture("richtext/glyph16_hanzi.txt"));
    EXPECT_EQ(picture(a), golden.toStdString());
}

TEST(Fonts, EscapementSwapsTheCellAndKeepsGlyphsInsideIt) {
    const QString text = QStringLiteral("汉字");
    QSize upCell;
    const Bitmap upright = drawGlyph(text, 12, 0, &upCell);
    const int tw = upCell.width(), th = upCell.height();
    // Where pixel (u, v) of the upright cell lands for each escapement: the
    // glyphs are the upright ones turned exactly, counter-clockwise.
    const struct {
        int esc;
        std::function<QPoint(int, int)> at;
    } turns[] = {{0, [](int u, int v) { return QPoint(u, v); }},
                 {900, [&](int u, int v) { return QPoint(v, tw - 1 - u); }},
                 {1800, [&](int u, int v) { return QPoint(tw - 1 - u, th - 1 - v); }},
                 {2700, [&](int u, int v) { return QPoint(th - 1 - v, u); }}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.esc);
        const Bitmap b = drawGlyph(text, 12, turn.esc);
        int litUpright = 0, litTurned = 0, moved = 0;
        for (int v = 0; v < th; ++v)
            for (int u = 0; u < tw; ++u) {
                litUpright += upright.pixel(u, v) != 0;
                const QPoint p = turn.at(u, v);
                // The moved count is the number of upright pixels whose turned place holds a
                // different value. Zero means the turn is exact.
                moved += b.pixel(p.x(), p.y()) != upright.pixel(u, v);
            }
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) litTurned += b.pixel(x, y) != 0;
        EXPECT_EQ(moved, 0) << picture(b);
        // Equal lit counts over the whole doubled bitmap show that no extra pixels appear anywhere
        // else.
        EXPECT_EQ(litTurned, litUpright);
    }
    for (int esc : {0, 900, 1800, 2700}) {
        SCOPED_TRACE(esc);
        QSize cell;
        const Bitmap b = drawGlyph(text, 12, esc, &cell);
        const QSize ext = gfx::textExtent(LogFont{QStringLiteral("宋体"), 12}, text);
        // For quarter turns the drawn cell is the measured extent transposed.
        EXPECT_EQ(cell, (esc == 900 || esc == 2700) ? ext.transposed() : ext);
        int lit = 0, outside = 0, minX = 999, maxX = -1, minY = 999, maxY = -1;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                if (!b.pixel(x, y)) continue;
                ++lit;
                if (x >= cell.width() || y >= cell.height()) ++outside;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        // More than 40 lit pixels shows that real glyphs were drawn and not just a few dots.
        EXPECT_GT(lit, 40);
        EXPECT_EQ(outside, 0) << picture(b);
        // The two characters follow each other along the rotated base line.
        if (esc == 900 || esc == 2700)
            EXPECT_GT(maxY - minY, 20);
        else
            EXPECT_GT(maxX - minX, 20);
    }
}

TEST(Fonts, MeasuresIgnoreEscapementAndFollowStyle) {
    LogFont f{QStringLiteral("宋体"), 12};
    const QSize plain = gfx::textExtent(f, QStringLiteral("汉"));
    EXPECT_EQ(plain, QSize(16, 16));
    f.escapement = 900;
    // textExtent ignores escapement, so a turned font measures the same as an upright one.
    EXPECT_EQ(gfx::textExtent(f, QStringLiteral("汉")), plain);
    EXPECT_GT(gfx::textWidth(f, QStringLiteral("汉汉")), gfx::textWidth(f, QStringLiteral("汉")));
    // An empty string has width 0.
    EXPECT_EQ(gfx::textWidth(f, QString()), 0);
}
