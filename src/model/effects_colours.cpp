/*
 * Holds the screen palettes, the colour-code table, the three-byte packing and the effect-name
 * table in the global tj_name. fill_tj_name fills that table, and effect_name reads only what it
 * stored. A palette lookup goes from the screen to its play list's card, takes Screen_Color as the
 * row and the position as the column. border_colour_code turns that colour into a controller code
 * through color_to_code.
 */
#include "effects_colours.h"

tj_name_struct tj_name;

// Row 0 has one colour, row 1 has three and row 2 has seven; zeros pad the shorter rows, so a
// position past a mode's colours gives 0.
const plat::WinColor screen_palette[3][7] = {
    {0x0000FF, 0, 0, 0, 0, 0, 0},
    {0x0000FF, 0x00FF00, 0x00FFFF, 0, 0, 0, 0},
    {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF},
};

plat::WinColor palette_colour(const screen_struct* screen, int position) {
    if (!screen || !screen->play_list) return 0;
    return palette_colour(screen->play_list->card.Screen_Color, position);
}

plat::WinColor palette_colour(u8 screen_color, int position) {
    if (position < 0 || position > 6) return 0;
    // The modulo keeps any mode byte inside the three rows: mode 4 reads row 1.
    return screen_palette[screen_color % 3][position];
}

namespace {
const u32 kCodeColours[8] = {0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
}

u8 color_to_code(u32 colour) {
    // The search starts at code 1, so colour 0 (code 0 in the table) also falls back to 1.
    for (u8 code = 1; code <= 7; ++code)
        if (kCodeColours[code] == colour) return code;
    return 1;
}

u8 border_colour_code(const screen_struct* screen, int position) {
    // A zero padding entry from the palette therefore becomes code 1.
    return color_to_code(palette_colour(screen, position));
}

u32 code_to_color(u8 code) {
    if (code >= 1 && code <= 7) return kCodeColours[code];
    return 0x0000FF;
}

// Example: (3, 4, 5) gives 196608 + 1024 + 5 = 197637. A part above 255 spills into the part above
// it: b = 256 adds 65536.
u32 pack_three_bytes(u16 a, u16 b, u16 c) { return u32(a) * 65536u + u32(b) * 256u + u32(c); }

int unpack_three_bytes(u32 v, u16* a, u16* b, u16* c) {
    // a takes all bits from 16 upward, cut to 16 bits; the return value is always 0.
    if (a) *a = u16(v >> 16);
    if (b) *b = u16((v >> 8) & 0xFF);
    if (c) *c = u16(v & 0xFF);
    return 0;
}

namespace {
const char16_t* const kEffectNames[30] = {
    u"立即显示",       u"左移",           u"右移",           u"上移",           u"下移",           u"左填充",
    u"右填充",         u"上填充",         u"下填充",         u"从左上角填充",   u"从左下角填充",   u"从右上角填充",
    u"从右下角填充",   u"两边向中间填充", u"中间向两边填充", u"上下向中间填充", u"中间向上下填充", u"左右交叉填充",
    u"上下交叉填充",   u"垂直百叶窗",     u"水平百叶窗",     u"中间向四边填充", u"四边向中间填充", u"中间向四角填充",
    u"四角向中间填充", u"360旋转",        u"180旋转",        u"向左镭射",       u"向右镭射",       u"飘雪",
};
const int kGroupSizes[4] = {5, 9, 9, 7};
}  // namespace

void fill_tj_name() {
    tj_name = tj_name_struct();
    tj_name.group_count = 4;
    int n = 0;
    for (int g = 0; g < 4; ++g) {
        tj_name.group_sizes[g] = kGroupSizes[g];
        // Names are taken in group order, so the group sizes 5 + 9 + 9 + 7 use exactly the 30
        // names of the table.
        for (int i = 0; i < kGroupSizes[g]; ++i) tj_name.names[g][i] = QString::fromUtf16(kEffectNames[n++]);
    }
}

QString effect_name(int number) {
    if (number < 0) return QString();
    // Walks the groups, subtracting each size: number 7 skips group 0 (size 5) and returns entry 2
    // of group 1.
    for (int g = 0; g < tj_name.group_count && g < 5; ++g) {
        if (number < tj_name.group_sizes[g]) return tj_name.names[g][number];
        number -= tj_name.group_sizes[g];
    }
    return QString();
}
