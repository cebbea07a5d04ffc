// The dial item of a 64 x 64 dial against bytes worked out from its tables:
// header, block with colour codes, point tables, faces and the text section.
#include <set>

#include "render/dial_item.h"
#include "render/play_bytes.h"
#include "render_fixture.h"
#include "test_support.h"
#include "tiny_glyphs.h"

using render::dial_point;
using testsupport::hex;
using namespace rtest;

namespace {

QByteArray z(int n) { return QByteArray(n, '\0'); }

window_struct dial64() {
    window_struct r;
    r.type = REGION_DIAL;
    r.Panel_Name = QString("D");
    r.content_rect.width = 64;
    r.content_rect.height = 64;
    const u8 settings[16] = {0, 1, 2, 3, 9, 5, 6, 0, 2, 0, 0, 2, 2, 3, 0, 1};
    for (int i = 0; i < 16; ++i) r.dial_settings[i] = settings[i];
    return r;
}

dial_point point_at(const QByteArray& item, int table, int i) {
    const int at = 128 + (table - 1) * 240 + 4 * i;
    return {int(render::getBe16(item, at)), int(render::getBe16(item, at + 2))};
}

// The set pixels of a 64 x 64 plane.
std::set<std::pair<int, int>> pixels(const QByteArray& plane) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::uint8_t(plane[y * 8 + x / 8]) & (1 << (x % 8))) out.insert({x, y});
    return out;
}

}  // namespace

TEST(DialItem, SixtyFourSquareByHand) {
    window_struct r = dial64();
    r.Diff = {0, 8, 0};
    r.show_flags[0] = r.show_flags[1] = r.show_flags[2] = 1;  // Text_Show, Date_Show, Week_Show
    r.Custom_Com = QString("[S0]\n\n[D0_4_0][S1][Q]\n[C2]");
    r.Custom_Str = QString("1\n");
    TinyGlyphs tiny;

    const auto item = render::dial_item_bytes(r, 2, &tiny, nullptr);
    ASSERT_TRUE(item.has_value());
    // r = 8, p = 512, S = 850 + 1024 = 1874 (0x752); L = 4, K = 4, N = 1:
    // T = S + 32 + 64 + 16 = 1986 (0x7C2), B = T + 16 + 16 = 2018 (0x7E2).
    const QByteArray head = QByteArray("gui_sfpl") + hex("00 00 00 03 44 41 00 00") + hex("00000752 00 08 00") + z(9) +
                            hex("44 00") + z(62) +
                            // w', h', r, p; flags 0x20 + 0x10 + 8 + 2; colour codes of
                            // red, green, blue, yellow, (9: black, counted red), magenta,
                            // white; widths 3, 0, 1.
                            hex("0040 0040 0008 00000200") + z(6) + hex("3A 01 02 04 03 01 05 07 03 00 01") + z(5);
    EXPECT_EQ(item->left(128), head);

    // Hour type 2 draws nothing; minute size 2 sets its flag but draws no dot.
    EXPECT_EQ(item->mid(848, 1026), hex("AA") + z(512) + hex("AA") + z(512));

    // Lines: h' / 6 = 10; base (64 / 7) x 5 - 3 / 2 = 44; base + 3; 16 x 3.
    const QByteArray text =
        hex("000007C2 000007E2 0004 0001 40 000000") + hex("EE 0000 000A 0001") + z(9) + hex("80000000") +  //
        hex("EE 0000 002C 0000") + z(9) +                                                                   //
        hex("EE 0000 002F 0002") + z(9) + hex("04000000 80000001") + hex("EE 0000 0030 0001") + z(9) + hex("C0000002") +
        z(16) + hex("AA 0000 0004 0003 0001 000007E2 000000") + z(16) + hex("55 01 01 03");
    EXPECT_EQ(item->mid(1874), text);
    EXPECT_EQ(item->size(), 2022);
}

TEST(DialItem, PointTables) {
    const auto item = render::dial_item_bytes(dial64(), 2, nullptr, nullptr);
    ASSERT_TRUE(item);
    // Points whose exact values lie well away from whole numbers.
    struct Case {
        int table, i;
        dial_point p;
    };
    const Case cases[] = {
        {1, 0, {32, 16}},  {1, 7, {42, 20}},  {1, 3, {36, 16}},  {1, 13, {47, 28}}, {1, 22, {43, 42}},
        {1, 37, {21, 43}}, {1, 44, {16, 33}}, {1, 58, {28, 16}}, {2, 8, {46, 18}},  {2, 26, {40, 50}},
        {2, 52, {17, 18}}, {3, 0, {32, 9}},   {3, 13, {54, 27}}, {3, 44, {9, 34}},  {3, 58, {27, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(point_at(*item, c.table, c.i), c.p) << c.table << "/" << c.i;
        EXPECT_EQ(render::dial_point_table(64, 64, c.table)[std::size_t(c.i)], c.p) << c.table << "/" << c.i;
    }
    // Table 1 point 15 lies at 47.999999999999997: extended precision keeps it below 48.
    EXPECT_EQ(render::dial_point_table(64, 64, 1)[15].x, 47);
}

TEST(DialItem, FacePositionsAndFaces) {
    // The hour numerals' centres of a 64 x 64 dial.
    EXPECT_EQ(render::dial_face_position(64, 64, 30), (dial_point{32, 6}));
    EXPECT_EQ(render::dial_face_position(64, 64, 15), (dial_point{57, 32}));
    EXPECT_EQ(render::dial_face_position(64, 64, 0), (dial_point{32, 58}));
    EXPECT_EQ(render::dial_face_position(64, 64, 45), (dial_point{6, 31}));

    TinyGlyphs tiny;
    window_struct r = dial64();
    r.dial_settings[8] = 1;   // numerals
    r.dial_settings[12] = 1;  // minute dots
    const auto item = render::dial_item_bytes(r, 2, &tiny, nullptr);
    ASSERT_TRUE(item);
    const QByteArray hours = item->mid(849, 512), minutes = item->mid(1362, 512);

    // "12" (8 x 3) centred on (32, 6) is drawn at (28, 5); "6" (4 x 3) on
    // (32, 58) at (30, 57). Rows of the stand-in's "1", "2" and "6".
    auto row = [&](int y) { return hours.mid(y * 8 + 3, 2); };
    EXPECT_EQ(row(5), hex("10 02"));
    EXPECT_EQ(row(6), hex("10 01"));
    EXPECT_EQ(row(7), hex("30 03"));
    EXPECT_EQ(row(57), hex("80 01"));
    EXPECT_EQ(row(58), hex("40 00"));
    EXPECT_EQ(row(59), hex("C0 00"));

    const std::set<std::pair<int, int>> dots = {
        {34, 57}, {37, 57}, {40, 56}, {42, 55}, {47, 53}, {49, 51}, {51, 49}, {53, 47}, {55, 42}, {56, 40},
        {57, 37}, {57, 34}, {57, 29}, {57, 26}, {56, 23}, {55, 21}, {53, 16}, {51, 14}, {49, 12}, {47, 10},
        {42, 8},  {40, 7},  {37, 6},  {34, 6},  {29, 6},  {26, 6},  {23, 7},  {21, 8},  {16, 10}, {14, 12},
        {12, 14}, {10, 16}, {8, 21},  {7, 23},  {6, 26},  {6, 29},  {6, 34},  {6, 37},  {7, 40},  {8, 42},
        {10, 47}, {12, 49}, {14, 51}, {16, 53}, {21, 55}, {23, 56}, {26, 57}, {29, 57}};
    EXPECT_EQ(pixels(minutes), dots);

    // Filled circles of size 2: every mark inside its box (X - 2, Y - 2) to
    // (X + 2, Y + 2), and no box empty.
    r.dial_settings[8] = 0;
    const auto circles = render::dial_item_bytes(r, 2, &tiny, nullptr);
    const auto set = pixels(circles->mid(849, 512));
    std::set<std::pair<int, int>> inside;
    for (int k = 0; k < 60; k += 5) {
        const dial_point c = render::dial_face_position(64, 64, k);
        int count = 0;
        for (const auto& px : set)
            if (px.first >= c.x - 2 && px.first < c.x + 2 && px.second >= c.y - 2 && px.second < c.y + 2) {
                inside.insert(px);
                ++count;
            }
        EXPECT_GT(count, 0) << k;
    }
    EXPECT_EQ(inside, set);
}

TEST(DialItem, LinePositionsAndColourModes) {
    window_struct r = dial64();
    r.show_flags[0] = 1;
    r.show_flags[1] = 1;
    r.show_flags[2] = 1;
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 0), 11);
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 1), 44);
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 2), 56);
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 5), 80);
    r.show_flags[0] = 0;
    r.show_flags[2] = 0;
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 0), 50);
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 1), 62);
    EXPECT_EQ(render::dial_text_line_y(r, 70, 12, 2), 32);

    // Single colour: every index but 0 is black, counted as red like any
    // colour without a code; a two-colour screen has red, green, yellow.
    TinyGlyphs tiny;
    auto codes = [&](u8 mode) { return render::dial_item_bytes(dial64(), mode, &tiny, nullptr)->mid(113, 7); };
    EXPECT_EQ(codes(0), hex("01 01 01 01 01 01 01"));
    EXPECT_EQ(codes(1), hex("01 02 03 01 01 01 01"));

    // A template with no tokens: T = S + 32 + 2 x 16.
    r = dial64();
    r.Custom_Com = QString("a\nb");
    const auto item = render::dial_item_bytes(r, 2, &tiny, nullptr);
    EXPECT_EQ(render::getBe32(*item, 1874), 1874u + 64);
}
