// The panel's headless pieces: effect and speed lists, border styles turned
// into pattern rows, the festival defaults and the font faces offered.
#include <QFontDatabase>
#include <QHash>
#include <QSet>

#include "attributes/attribute_lists.h"
#include "attributes/frame_style.h"
#include "attributes/panel_controls.h"
#include "fixture.h"
#include "platform/gfx/fonts.h"

TEST(EffectList, HoldsThirtyThreeItemsWithRandomFirst) {
    const QStringList page = attr::effect_items(attr::effect_list::page, nullptr);
    const QStringList subtitle = attr::effect_items(attr::effect_list::subtitle, nullptr);
    ASSERT_EQ(page.size(), 33);
    ASSERT_EQ(subtitle.size(), 33);
    EXPECT_EQ(page[0], QStringLiteral(u"1.随机"));
    EXPECT_EQ(page[1], QStringLiteral(u"2.立即显示"));
    EXPECT_EQ(page[2], QStringLiteral(u"3.左移"));
    EXPECT_EQ(page[30], QStringLiteral(u"31.飘雪"));
    EXPECT_EQ(page[31], QStringLiteral(u"32.连续上移"));
    EXPECT_EQ(subtitle[31], QStringLiteral(u"32.连续左移"));
    EXPECT_EQ(page[32], QStringLiteral(u"33.静止显示"));
    EXPECT_EQ(subtitle[32], QStringLiteral(u"33.静止显示"));
}

TEST(EffectList, MapsItemsToStoredValuesAndBack) {
    const struct { int item, value; } cases[] = {{0, 255}, {1, 0}, {2, 1}, {30, 29}, {31, 30}, {32, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(attr::effect_value_of_item(c.item), c.value) << c.item;
        EXPECT_EQ(attr::effect_item_of_value(c.value), c.item) << c.value;
    }
    EXPECT_EQ(attr::effect_value_of_item(-1), 255);  // no selection
}

TEST(EffectList, TakesTheLanguageFilesTexts) {
    FakeLanguage lang;
    lang.set("Method", "Random", "Random");
    lang.set("Method", "MoveLeft", "Move left");
    lang.set("Method", "ContinuousMoveLeft", "Continuous left");
    const QStringList items = attr::effect_items(attr::effect_list::subtitle, &lang);
    ASSERT_EQ(items.size(), 33);
    EXPECT_EQ(items[0], "1.Random");
    EXPECT_EQ(items[2], "3.Move left");
    EXPECT_EQ(items[3], "4.MoveRight");  // a missing key shows the key
    EXPECT_EQ(items[31], "32.Continuous left");
    EXPECT_EQ(items[32], "33.Static");
}

TEST(SpeedList, MarksTheFastestAndSlowestItems) {
    const QStringList chinese = attr::speed_items(32);
    ASSERT_EQ(chinese.size(), 32);
    EXPECT_EQ(chinese[0], QStringLiteral(u"1(最快)"));
    EXPECT_EQ(chinese[1], "2");
    EXPECT_EQ(chinese[31], QStringLiteral(u"32(最慢)"));
    EXPECT_EQ(attr::speed_items(64)[63], QStringLiteral(u"64(最慢)"));

    FakeLanguage lang;
    EXPECT_EQ(attr::speed_items(16, &lang)[0], "1(Fastest)");
    EXPECT_EQ(attr::speed_items(16, &lang)[15], "16(Slowest)");
    lang.set("Speed", "16", " slow");
    EXPECT_EQ(attr::speed_items(32, &lang)[31], "32 slow");
}

TEST(FestivalDefaults, FifteenLinesLunarFirst) {
    const QStringList& lines = attr::default_festivals();
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], QStringLiteral(u"1|?|0x0101|?|春节"));
    EXPECT_EQ(lines[6], QStringLiteral(u"1|?|0x0C08|?|腊八节"));
    EXPECT_EQ(lines[7], QStringLiteral(u"0|?|0x0101|?|元旦"));
    EXPECT_EQ(lines[14], QStringLiteral(u"0|?|0x0C19|?|圣诞节"));
}

TEST(FontFaces, ListOffersProjectFacesThenInstalledFamilies) {
    QComboBox combo;
    fill_font_list(&combo);
    QStringList offered;
    for (int i = 0; i < combo.count(); ++i) offered << combo.itemText(i);
    const QStringList& faces = gfx::projectFaceNames();
    EXPECT_EQ(offered.mid(0, faces.size()), faces);
    EXPECT_TRUE(offered.contains(QStringLiteral(u"宋体")));
    EXPECT_TRUE(offered.contains("Tahoma"));
    EXPECT_TRUE(offered.contains(gfx::cjkFamily()));  // an installed family is a choice too
    QSet<QString> once;
    for (const QString& name : offered) once.insert(name.toLower());
    EXPECT_EQ(once.size(), offered.size());  // each name once, whatever its case
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_TRUE(QFontDatabase::hasFamily(combo.itemData(i, Qt::ToolTipRole).toString())) << i;
    select_text(&combo, "Tahoma");
    EXPECT_EQ(combo.currentText(), "Tahoma");
    select_text(&combo, "Comic Sans MS");
    EXPECT_EQ(combo.currentIndex(), -1);
}

// ---- Border styles into pattern rows

namespace {
// One pattern row written as characters: '.' dark, 'R' red, 'G' green,
// 'Y' yellow, 'B' blue, 'C' cyan (as Windows colour values).
std::vector<u32> row(const char* text) {
    static const QHash<char, u32> colours = {
        {'R', 0x0000FF}, {'G', 0x00FF00}, {'Y', 0x00FFFF}, {'B', 0xFF0000}, {'C', 0xFFFF00},
    };
    std::vector<u32> out;
    for (const char* c = text; *c; ++c) out.push_back(colours.value(*c, 0));
    return out;
}
std::vector<u32> actual(const u32 (&pattern)[8][64], int r) { return {pattern[r], pattern[r] + 64}; }
constexpr u32 kUntouched = 0xABCDEF;
}  // namespace

class FrameStyle : public PanelTest {};

TEST_F(FrameStyle, SingleColourStylesTakeTheBordersColour) {
    const struct {
        int screen_colour, colour, item;
        const char* row0;
    } cases[] = {
        // two colours: green, then yellow, of the full line
        {1, 1, 0, "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"},
        {1, 2, 0, "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY"},
        // the dashed line: pixel 0 dark, then 4 on, 4 off
        {1, 1, 1, ".GGGG....GGGG....GGGG....GGGG....GGGG....GGGG....GGGG....GGGG..."},
        // the half line in blue and in cyan on a full-colour screen
        {2, 2, 2, "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB................................"},
        {2, 4, 2, "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC................................"},
        // a position the mode does not have counts as red
        {0, 5, 0, "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR"},
    };
    for (const auto& c : cases) {
        card().Screen_Color = u8(c.screen_colour);
        u32 pattern[8][64];
        for (auto& r : pattern) std::fill(std::begin(r), std::end(r), kUntouched);
        const frame_style f = build_frame_style(screen(), 1, c.item, c.colour, pattern);
        EXPECT_EQ(f.mode, 1);
        EXPECT_EQ(f.style, c.item);
        EXPECT_EQ(f.width, 1);
        EXPECT_EQ(actual(pattern, 0), row(c.row0)) << c.item << " colour " << c.colour;
        EXPECT_EQ(pattern[1][0], kUntouched);
    }
}

TEST_F(FrameStyle, TwoColourStylesKeepRedAndGreenOnly) {
    u32 pattern[8][64];
    for (auto& r : pattern) std::fill(std::begin(r), std::end(r), kUntouched);
    // item 4: three rows of 4 red, 4 green, 4 yellow, 4 dark
    const frame_style f = build_frame_style(screen(), 2, 4, 0, pattern);
    EXPECT_EQ(f.mode, 2);
    EXPECT_EQ(f.width, 3);
    const auto expected = row("RRRRGGGGYYYY....RRRRGGGGYYYY....RRRRGGGGYYYY....RRRRGGGGYYYY....");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(actual(pattern, r), expected) << r;
    EXPECT_EQ(pattern[3][5], kUntouched);
    // item 0: pixel 0 dark, then 4 red, 4 green, 4 red, 4 dark
    build_frame_style(screen(), 2, 0, 2, pattern);
    EXPECT_EQ(actual(pattern, 0), row(".RRRRGGGGRRRR....RRRRGGGGRRRR....RRRRGGGGRRRR....RRRRGGGGRRRR..."));
}
