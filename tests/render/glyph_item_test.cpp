// The glyph item against bytes worked out from its tables, with glyphs from a
// tiny stand-in font; its refusals; the real font from run to run.
#include <QImage>

#include "render/field_values.h"
#include "render/glyph_bitmaps.h"
#include "render/glyph_item.h"
#include "render/play_bytes.h"
#include "render/weather_icons.h"
#include "render_fixture.h"
#include "test_support.h"
#include "tiny_glyphs.h"

using testsupport::hex;
using namespace rtest;

namespace {

QByteArray z(int n) { return QByteArray(n, '\0'); }

QByteArray magic() { return QByteArray("gui_sfpl"); }

window_struct text_region(int type, const QString& name, int w, int h) {
    window_struct r;
    r.type = type;
    r.Panel_Name = name;
    r.content_rect.width = w;
    r.content_rect.height = h;
    return r;
}

}  // namespace

TEST(GlyphItem, TimerItemByHand) {
    window_struct r = text_region(REGION_TIMER, "T", 20, 10);
    r.Font_Para = 0x40;  // centre
    r.Action = 0x85;
    r.Diff = {1, 2, 30};
    r.target = {2025, 6, 7, 8, 9, 10};
    r.show_flags[0] = 0x27;  // Show_Info
    r.Custom_Str = QString("1\n\nAB");
    r.Custom_Com = QString("[S0][D8_7_1]x[Q]\n[S2][C3]");
    render::field_value_table values;
    values.entries[71] = 1;  // group 8 field 7: [D8_7_1] shows glyph 2
    TinyGlyphs tiny;

    QString refusal;
    const auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, &refusal);
    ASSERT_TRUE(item.has_value()) << qPrintable(refusal);

    // Lines 3 high; gap (10 - 2 x 3) / 3 = 1. Line 0 measures "1" + "AB" (12
    // wide: x = 4), line 1 "AB" (8 wide: x = 6). T = 144 + 2 x 16 + 4 x 4,
    // B = T + 3 x 16 + 16.
    const QByteArray expected = magic() + hex("00 00 00 03 43 42 00 00") +
                                hex("07E9 06 07 08 09 0A  01 02 1E  27  00 00 00 00 00") +    // header fields
                                hex("54 00") + z(62) +                                        // "T"
                                hex("0014 000A 0003 85 00 02 40 82 00 00 00 00 00") +         // block
                                hex("000000C0 00000100") + z(8) +                             // offsets
                                hex("EE 0004 0001 0002") + z(9) + hex("80000000 07080001") +  // line 0
                                hex("EE 0006 0005 0002") + z(9) + hex("80000002 C0000003") +  // line 1
                                z(16) +                                                       // at T - 16
                                hex("AA 0000 0004 0003 0001 00000100 000000") +               // "1"
                                hex("AA 0001 0000 0003 0000 00000104 000000") +               // ""
                                hex("AA 0002 0008 0003 0001 00000105 000000") +               // "AB"
                                z(16) +                                                       // at B - 16
                                hex("55 01 01 03  55  55 21 11 44");
    EXPECT_EQ(*item, expected);
}

TEST(GlyphItem, WeatherItemWithIcons) {
    window_struct r = text_region(REGION_WEATHER, "天气-0", 30, 8);
    r.County = QString("海淀");
    r.Font_Para = 0x80;
    r.Custom_Str = QString("1");
    r.Custom_Com = QString("[D0_0_1]");  // value 0 + 1: past the one text glyph, so icon 0
    render::field_value_table values;
    render::icon_list icons;
    icons.width = 9;
    icons.height = 2;
    QImage a(9, 2, QImage::Format_RGB888), b(9, 2, QImage::Format_RGB888);
    a.fill(Qt::black);
    b.fill(Qt::black);
    a.setPixelColor(0, 0, QColor(101, 0, 0));      // at the threshold
    a.setPixelColor(8, 0, QColor(255, 0, 0));      // the ninth pixel: second byte
    a.setPixelColor(8, 1, QColor(100, 255, 255));  // below it
    b.setPixelColor(1, 1, QColor(0, 255, 0));      // no red
    icons.icons = {a, b};
    TinyGlyphs tiny;

    const auto item = render::glyph_item_bytes(r, {&values, &tiny, &icons}, nullptr);
    ASSERT_TRUE(item.has_value());
    // Line height max(3, 2); gap (8 - 3) / 2 = 2. T = 144 + 16 + 4, B = T + 3 x 16 + 16.
    const QByteArray expected =
        magic() + hex("00 00 00 03 43 42 00 00") + z(16) + hex("776D C06D") + z(60) +
        hex("001E 0008 0003 00 00 01 80 20 00 00 00 00 00") + hex("000000A4 000000E4") + z(8) +
        hex("EE 0000 0002 0001") + z(9) + hex("00000001") + z(16) + hex("AA 0000 0004 0003 0001 000000E4 000000") +
        hex("AA 0001 0009 0002 0002 000000E8 000000") + hex("AA 0002 0009 0002 0002 000000ED 000000") + z(16) +
        hex("55 01 01 03  55 01 01 00 00  55 00 00 00 00");
    EXPECT_EQ(*item, expected);
}

TEST(GlyphItem, LinePlacement) {
    TinyGlyphs tiny;
    tiny.char_width = 5;
    tiny.height = 12;
    render::field_value_table values;
    values.entries[15] = 3;  // group 1 field 7
    // Line record j of an item whose lines hold one token each.
    auto xy = [](const QByteArray& item, int j) {
        const int at = 128 + 20 * j;
        return std::pair<int, int>(int(render::getBe16(item, at + 1)), int(render::getBe16(item, at + 3)));
    };
    window_struct r = text_region(REGION_TIME, "t", 64, 32);
    r.Custom_Str = QString("0123456789\n0123456789abcd\n\n0123456789");  // 50, 70, 0 and 50 wide

    struct Case {
        u8 align;
        const char* line;
        int x;
    };
    const Case cases[] = {
        {0x40, "[S0]", 7},      {0x20, "[S0]", 14}, {0x00, "[S0]", 14},
        {0x80, "[S0]", 0},      {0x40, "[S1]", 0},  {0x20, "[S1]", 0},  // wider than the region
        {0x20, "[S9][S2]", 64},                                         // glyphs past the list or empty measure nothing
        {0x40, "[D1_7_0]", 7},                                          // value 3 picks the 50-pixel glyph 3
        {0x40, "[D1_7_1]", 32},                                         // 3 + 1 is past the list: nothing measured
    };
    for (const Case& c : cases) {
        r.Font_Para = c.align;
        r.Custom_Com = QString::fromLatin1(c.line);
        const auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
        ASSERT_TRUE(item);
        EXPECT_EQ(xy(*item, 0).first, c.x) << c.line << " " << int(c.align);
    }

    // Two lines 12 high in 32: gap (32 - 24) / 3 = 2, lines at 2 and 16;
    // three lines (36 >= 32): gap 0, lines at 0, 12, 24.
    r.Custom_Com = QString("[S0]\n[S0]");
    auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
    EXPECT_EQ(xy(*item, 0).second, 2);
    EXPECT_EQ(xy(*item, 1).second, 16);
    r.Custom_Com = QString("[S0]\n[S0]\n[S0]");
    item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
    EXPECT_EQ(xy(*item, 1).second, 12);
    EXPECT_EQ(xy(*item, 2).second, 24);
}

TEST(GlyphItem, KindByteAndCounts) {
    TinyGlyphs tiny;
    render::field_value_table values;
    struct Case {
        int type;
        u8 flags[3];
        int kind;
    };
    const Case cases[] = {
        {REGION_TIME, {0, 0, 0}, 1},       {REGION_TIMER, {0, 0, 0}, 0x82}, {REGION_SENSOR, {7, 6, 6}, 4},
        {REGION_SENSOR, {1, 1, 1}, 0x1C},  {REGION_SENSOR, {6, 3, 0}, 8},   {REGION_MULTIFUNCTION, {1, 1, 1}, 0},
        {REGION_WEATHER, {0, 1, 1}, 0x20},
    };
    for (const Case& c : cases) {
        window_struct r = text_region(c.type, "k", 32, 16);
        for (int i = 0; i < 3; ++i) r.show_flags[i] = c.flags[i];
        EXPECT_EQ(render::glyph_item_kind(r), c.kind) << c.type;
    }
    // A two-line template with 8 tokens on the first line and 3 on the second.
    window_struct r = text_region(REGION_TIME, "k", 32, 16);
    r.Custom_Com = QString("[S0][S0][S0][S0][S0][S0][S0][S0]\n[S0][x][C1][E1_1]");
    const auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(render::getBe32(*item, 112), 220u);
    EXPECT_EQ(render::getBe32(*item, 116), 236u);  // no glyphs: T + 16
    EXPECT_EQ(item->size(), 236);
}

TEST(GlyphItem, TurnedGlyphsSwapWidthAndHeight) {
    TinyGlyphs tiny;
    render::field_value_table values;
    window_struct r = text_region(REGION_TIME, "r", 16, 16);
    r.text_rotation = 1;  // a quarter turn clockwise
    r.Custom_Str = QString("1");
    const auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
    ASSERT_TRUE(item);
    // "1" is 4 x 3 upright, 3 x 4 turned: its column 0 becomes row 0.
    // No template lines: the table at T = 144, the bitmap at B = 176.
    EXPECT_EQ(item->mid(144, 16), hex("AA 0000 0003 0004 0001 000000B0 000000"));
    EXPECT_EQ(item->mid(176), hex("55 07 01 00 00"));
}

TEST_F(PlayFileTest, GlyphItemRefusals) {
    TinyGlyphs tiny;
    render::field_value_table values;
    window_struct r = text_region(REGION_TIME, "时间-1", 64, 16);
    r.Custom_Str = QString("0");

    // 255 lines fit the one-byte count; 256 are refused, nothing written.
    r.Custom_Com = QString("[S0]\n").repeated(255);
    auto item = render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(std::uint8_t(item->at(104)), 255);
    EXPECT_EQ(render::getBe32(*item, 112), 144u + 16 * 255 + 4 * 255);
    r.Custom_Com = QString("[S0]\n").repeated(256);
    QString refusal;
    EXPECT_FALSE(render::glyph_item_bytes(r, {&values, &tiny, nullptr}, &refusal));
    EXPECT_EQ(refusal, "[ 时间-1 ] 的模板有 256 行,超过 255 行,请减少行数!");

    // A glyph wider than its 16-bit field is refused, not cut.
    r.Custom_Com = QString("[S0]");
    r.Custom_Str = QString("0\n") + QString(1000, 'W');
    tiny.char_width = 65;  // 65000 wide: fits
    EXPECT_TRUE(render::glyph_item_bytes(r, {&values, &tiny, nullptr}, nullptr));
    tiny.char_width = 66;  // 66000
    EXPECT_FALSE(render::glyph_item_bytes(r, {&values, &tiny, nullptr}, &refusal));
    EXPECT_EQ(refusal, "[ 时间-1 ] 的第 1 个字形为 66000 x 3 点,超过 65535 点,请缩短该行文字或减小字号!");

    // Through the writer: the operator is told, and the write fails.
    QByteArray out;
    r.Font_Size = 255;
    EXPECT_FALSE(write_glyph_item(r, out));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].startsWith("[ 时间-1 ] 的第 1 个字形为 ")) << qPrintable(notifier.messages[0]);
    EXPECT_TRUE(out.isEmpty());
}

TEST(GlyphItem, RealFontIsTheSameFromRunToRun) {
    window_struct r = text_region(REGION_TIME, "时间-1", 64, 16);
    r.Font_Name = QString("宋体");
    r.Font_Size = 12;
    r.Font_Para = 0x40;
    r.Custom_Com = default_template(1);
    r.Custom_Str = default_glyph_list(1);
    render::field_value_table values;
    const auto first = render::glyph_item_bytes(r, {&values, nullptr, nullptr}, nullptr);
    const auto second = render::glyph_item_bytes(r, {&values, nullptr, nullptr}, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    // Thirty glyphs, with ink: some bitmap byte past the table is set.
    EXPECT_EQ(render::getBe16(*first, 100), 30u);
    const quint32 B = render::getBe32(*first, 116);
    EXPECT_GT(first->mid(int(B)).count('\0'), 0);
    EXPECT_NE(first->mid(int(B)).count('\0'), first->size() - int(B) - 30);
}

TEST(WeatherIcons, BothListsHoldThirtyThreeVisibleIcons) {
    const struct {
        const render::icon_list* list;
        int w, h;
    } lists[] = {{&render::il_weather_32(), 42, 30}, {&render::il_weather_16(), 28, 16}};
    for (const auto& l : lists) {
        EXPECT_EQ(l.list->width, l.w);
        EXPECT_EQ(l.list->height, l.h);
        ASSERT_EQ(l.list->icons.size(), 33u);
        for (int i = 0; i < 33; ++i) {
            const QImage& icon = l.list->icons[std::size_t(i)];
            EXPECT_EQ(icon.size(), QSize(l.w, l.h)) << i;
            const QByteArray plane = render::red_plane(icon);
            EXPECT_NE(plane.count('\0'), plane.size()) << "icon " << i << " of " << l.w;
        }
    }
    EXPECT_EQ(&render::weather_icons_for(1), &render::il_weather_32());
    EXPECT_EQ(&render::weather_icons_for(0), &render::il_weather_16());
    EXPECT_EQ(&render::weather_icons_for(3), &render::il_weather_16());
}
