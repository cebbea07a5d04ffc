// The border-pattern tables and the rebuilding of a border's frame_pattern.
#include "model/borders/borders.h"

#include <gtest/gtest.h>

#include <QString>

using borders::Kind;

namespace {

// Colours as the tables give them, red in the low byte: R is red, G green, and Y red and green
// together.
constexpr std::uint32_t R = 0x0000FF, G = 0x00FF00, Y = 0x00FFFF;

// Row r of an entry as one character per pixel: R, G, Y or '.'.
QString row_text(Kind kind, int index, int r) {
    QString s;
    for (int x = 0; x < 64; ++x) {
        const auto c = borders::pixel(kind, index, x, r);
        // Any other value shows as '?', which the picture test requires never to appear.
        s += c == R ? 'R' : c == G ? 'G' : c == Y ? 'Y' : c == 0 ? '.' : '?';
    }
    return s;
}

}  // namespace

TEST(BorderTables, WidthsAndCounts) {
    // Expected widths by entry: 31 for the single-colour table and 36 for the multi-colour one.
    const int single[] = {1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8};
    const int multi[] = {1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6,
                         7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    ASSERT_EQ(borders::count(Kind::Single), 31);
    ASSERT_EQ(borders::count(Kind::Multi), 36);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(borders::width(Kind::Single, i), single[i]) << i;
        EXPECT_EQ(borders::width_text(Kind::Single, i), QString::number(single[i]));
    }
    for (int i = 0; i < 36; ++i) EXPECT_EQ(borders::width(Kind::Multi, i), multi[i]) << i;
    // An index past the end wraps by the table's count rather than failing.
    EXPECT_EQ(borders::width(Kind::Single, 40), 3);  // 40 mod 31 = 9
    EXPECT_EQ(borders::width(Kind::Multi, 40), 3);   // 40 mod 36 = 4
}

TEST(BorderTables, PicturesUseExactlyTheirWidthAndTheirColours) {
    for (Kind kind : {Kind::Single, Kind::Multi}) {
        for (int i = 0; i < borders::count(kind); ++i) {
            const int w = borders::width(kind, i);
            for (int r = 0; r < 8; ++r) {
                const QString row = row_text(kind, i, r);
                EXPECT_FALSE(row.contains('?')) << i << " row " << r;
                // Rows at or past the entry's width must be blank and every row before it must
                // light something, so width and picture agree.
                if (r >= w) {
                    EXPECT_EQ(row, QString(64, '.')) << i << " row " << r;
                } else {
                    EXPECT_NE(row, QString(64, '.')) << i << " row " << r;
                }
                if (kind == Kind::Single) {
                    EXPECT_FALSE(row.contains('G') || row.contains('Y')) << i;
                }
            }
        }
    }
    const QImage img = borders::picture(Kind::Multi, 1);
    EXPECT_EQ(img.size(), QSize(64, 8));
    // Multi entry 1, row 0, is 16 red, 16 green, 16 red and 16 blank, so x = 20 falls in the green
    // run.
    EXPECT_EQ(img.pixel(20, 0), qRgb(0, 255, 0));
}

TEST(BorderTables, KnownEntries) {
    EXPECT_EQ(row_text(Kind::Single, 0, 0), QString(64, 'R'));
    EXPECT_EQ(row_text(Kind::Single, 1, 0), ".RRRR....RRRR....RRRR....RRRR....RRRR....RRRR....RRRR....RRRR...");
    EXPECT_EQ(row_text(Kind::Single, 2, 0), QString(32, 'R') + QString(32, '.'));
    const QString m0 = ".RRRRGGGGRRRR....RRRRGGGGRRRR....RRRRGGGGRRRR....RRRRGGGGRRRR...";
    EXPECT_EQ(row_text(Kind::Multi, 0, 0), m0);
    EXPECT_EQ(row_text(Kind::Multi, 1, 0), QString(16, 'R') + QString(16, 'G') + QString(16, 'R') + QString(16, '.'));
    EXPECT_EQ(row_text(Kind::Multi, 2, 0), m0);
    EXPECT_EQ(row_text(Kind::Multi, 2, 1), m0);
}

TEST(BorderTables, RebuildSingleColourByColourCode) {
    borders::Pattern p;
    // Filled with a marker value, so rows the rebuild must not touch can be told apart.
    for (auto& row : p)
        for (auto& v : row) v = 0xABCDEF;
    // Style 40 in the single table is entry 9, three rows wide.
    auto res = borders::build_frame_pattern(1, 40, 3, p);
    // Mode 1 picks the single table and 40 wraps to 9; colour code 3 copies each red pixel into
    // both the red and the green byte.
    EXPECT_EQ(res.index, 9);
    EXPECT_EQ(res.width, 3);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 64; ++x) {
            const auto red = borders::pixel(Kind::Single, 9, x, r) & 0xFF;
            EXPECT_EQ(p[r][x], red | (red << 8)) << r << "," << x;  // yellow: red and green planes
        }
    for (int r = 3; r < 8; ++r) EXPECT_EQ(p[r][5], 0xABCDEFu);  // rows below the width kept

    res = borders::build_frame_pattern(0, 0, 4, p);  // mode 0 is not 2: single table; blue
    EXPECT_EQ(res.width, 1);
    // Colour code 4 lights the third byte only, 0xFF0000.
    EXPECT_EQ(p[0][0], 0xFF0000u);
    res = borders::build_frame_pattern(3, 0, 0, p);  // no colour bit: dark
    EXPECT_EQ(p[0][0], 0u);
    // -1 wraps to 30, the last of the 31 entries.
    res = borders::build_frame_pattern(1, -1, 1, p);  // negative styles wrap, never index out
    EXPECT_EQ(res.index, 30);
}

TEST(BorderTables, RebuildMultiColourKeepsRedAndGreen) {
    borders::Pattern p{};
    auto res = borders::build_frame_pattern(2, 40, 1, p);
    // Mode 2 selects the multi table, where 40 wraps to entry 4, which is three rows wide.
    EXPECT_EQ(res.index, 4);
    EXPECT_EQ(res.width, 3);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 64; ++x) {
            const auto c = borders::pixel(Kind::Multi, 4, x, r);
            // Only the red and green bytes of the table's colour are kept.
            EXPECT_EQ(p[r][x], c & 0xFFFF);
        }
    // Entry 10 is yellow: red and green kept whatever the colour code says.
    borders::build_frame_pattern(2, 10, 4, p);
    EXPECT_EQ(p[0][0], 0x00FFFFu);
}
