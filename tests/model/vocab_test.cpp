// Effect names, colour codes, the screen palette and the date packing.
#include "model_fixture.h"
#include <QSet>

// Effect numbers run through the groups in order, so the four group sizes (5, 9, 9, 7) fix which
// group and index each number lands in.
TEST_F(ModelTest, EffectTableGroupsAndNumbers) {
    screen();
    ASSERT_EQ(tj_name.group_count, 4);
    const int sizes[4] = {5, 9, 9, 7};
    for (int g = 0; g < 4; ++g) EXPECT_EQ(tj_name.group_sizes[g], sizes[g]);
    const struct {
        int number;
        const char16_t* name;
    } cases[] = {{0, u"立即显示"},
                 {4, u"下移"},
                 {5, u"左填充"},
                 {13, u"两边向中间填充"},
                 {14, u"中间向两边填充"},
                 {22, u"四边向中间填充"},
                 {23, u"中间向四角填充"},
                 {25, u"360旋转"},
                 {29, u"飘雪"},
                 {30, u""},
                 {-1, u""}};
    // Numbers 0 to 4 fall in group 0, 5 to 13 in group 1, 14 to 22 in group 2 and 23 to 29 in
    // group 3, so 5 is names[1][0] and 29 is names[3][6]; 30 and -1 lie outside and give empty
    // text.
    for (const auto& c : cases) EXPECT_EQ(effect_name(c.number), QString::fromUtf16(c.name)) << c.number;
    EXPECT_EQ(tj_name.names[1][0], QStringLiteral(u"左填充"));
    EXPECT_EQ(tj_name.names[3][6], QStringLiteral(u"飘雪"));
    // Walking the groups in order gives thirty distinct names.
    QStringList all;
    for (int g = 0; g < tj_name.group_count; ++g)
        for (int i = 0; i < tj_name.group_sizes[g]; ++i) all << tj_name.names[g][i];
    EXPECT_EQ(all.size(), 30);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 30);
}

TEST(ColourCodes, ToCode) {
    const struct {
        u32 colour;
        u8 code;
    } cases[] = {{0x0000FF, 1}, {0x00FF00, 2}, {0x00FFFF, 3}, {0xFF0000, 4}, {0xFF00FF, 5},
                 {0xFFFF00, 6}, {0xFFFFFF, 7}, {0x000000, 1}, {0x808080, 1}, {0x0000FE, 1}};
    // Only the seven pure colours get their own codes; black, grey and the near colour 0x0000FE
    // all fall back to code 1.
    for (const auto& c : cases) EXPECT_EQ(color_to_code(c.colour), c.code) << std::hex << c.colour;
}

TEST(ColourCodes, ToColour) {
    const u32 expected[10] = {0x0000FF, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000,
                              0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x0000FF, 0x0000FF};
    // Codes outside 1 to 7 (0, 8, 9 and 255) give the colour of code 1.
    for (int code = 0; code <= 9; ++code) EXPECT_EQ(code_to_color(u8(code)), expected[code]) << code;
    EXPECT_EQ(code_to_color(255), 0x0000FFu);
}

TEST(ColourCodes, PaletteRows) {
    // Row m holds one, three or seven colours, with the unused slots zero.
    const u32 rows[3][7] = {{0x0000FF, 0, 0, 0, 0, 0, 0},
                            {0x0000FF, 0x00FF00, 0x00FFFF, 0, 0, 0, 0},
                            {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF}};
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 7; ++i) EXPECT_EQ(screen_palette[m][i], rows[m][i]) << m << "," << i;
    // Both names must refer to one array, not two copies.
    EXPECT_EQ(&colour_mode_palette[0][0], &screen_palette[0][0]);
    // Codes of the full-colour row: red, green, blue, yellow, cyan, magenta, white.
    const u8 codes[7] = {1, 2, 4, 3, 6, 5, 7};
    // The full-colour row is not in code order: its third entry 0xFF0000 is code 4 and its fourth,
    // 0x00FFFF, is code 3.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(color_to_code(screen_palette[2][i]), codes[i]);
}

TEST_F(ModelTest, PaletteColourFollowsTheScreenMode) {
    screen_struct* s = screen();
    // Mode 1 selects the three-colour row, whose index 2 is 0x00FFFF; mode 5 becomes 2, the full
    // row, whose index 6 is white; indexes outside 0 to 6 give 0.
    s->play_list->card.Screen_Color = 1;
    EXPECT_EQ(palette_colour(s, 2), 0x00FFFFu);
    s->play_list->card.Screen_Color = 5;  // taken modulo 3
    EXPECT_EQ(palette_colour(s, 6), 0xFFFFFFu);
    EXPECT_EQ(palette_colour(s, 7), 0u);
    EXPECT_EQ(palette_colour(s, -1), 0u);
}

TEST(DatePacking, PackAndUnpack) {
    const struct {
        u16 a, b, c;
        u32 packed;
    } cases[] = {{2013, 12, 10, 131927050u}, {0, 0, 0, 0u}, {23, 59, 59, 0x173B3Bu}, {65535, 255, 255, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        EXPECT_EQ(pack_three_bytes(c.a, c.b, c.c), c.packed);
        // The outputs start at 1 so that the all-zero case shows unpacking really writes them.
        u16 a = 1, b = 1, cc = 1;
        EXPECT_EQ(unpack_three_bytes(c.packed, &a, &b, &cc), 0);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cc, c.c);
    }
}
