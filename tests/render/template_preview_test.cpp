// Template text with live values, colour tokens and weather icons, and the
// dial face, in the region preview. Places are worked out by hand from the
// line and face rules; glyph shapes come from the canvas's own fonts.
#include "platform/gfx/fonts.h"
#include "preview_fixture.h"
#include "render/weather_icons.h"

using namespace rtest;

namespace {

constexpr plat::WinColor kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

}  // namespace

class TemplatePreviewTest : public PreviewTest {
protected:
    window_struct* clock_region(int type, int w, int h, const QString& glyphs, const QString& lines) {
        window_struct* r = region(type, w, h);
        r->Font_Name = QStringLiteral("宋体");
        r->Font_Size = 12;
        r->Font_Para = 0x80;  // left
        r->Custom_Str = glyphs;
        r->Custom_Com = lines;
        return r;
    }
    QImage image(window_struct* r) { return draw(r).image(); }
};

TEST_F(TemplatePreviewTest, TimeLineShowsTheLiveDigitsInTheTokensColour) {
    // 03:00:00: the hour digits 0 and 3 in green, one line of 16 rows in 32:
    // gap (32 - 16) / 2 = 8, left-aligned.
    window_struct* r = clock_region(REGION_TIME, 64, 32, QStringLiteral("0\n1\n2\n3\n4\n5\n6\n7\n8\n9"),
                                    QStringLiteral("[C2][D1_2_0][D1_3_0]"));
    gfx::Bitmap want(64, 32);
    gfx::Canvas c(want);
    c.brush = gfx::Brush{kBlack, gfx::BrushStyle::Solid};
    c.font = gfx::LogFont{QStringLiteral("宋体"), 12};
    c.font.color = kGreen;
    ASSERT_EQ(c.textHeight(QStringLiteral("高度")), 16);
    c.textOut(0, 8, QStringLiteral("0"));
    c.textOut(c.textWidth(QStringLiteral("0")), 8, QStringLiteral("3"));
    EXPECT_EQ(image(r), want.image());
    EXPECT_EQ(render::shared_field_values().value(1, 3), 3);
}

TEST_F(TemplatePreviewTest, ABadTokenIsSkippedAndTheRestOfItsLineDrawn) {
    window_struct* r = clock_region(REGION_MULTIFUNCTION, 64, 32, QStringLiteral("A\nB\nC"), QString());
    r->Custom_Com = QStringLiteral("[S1][Q7][S2]");
    const QImage skipped = image(r);
    r->Custom_Com = QStringLiteral("[S1][S2]");
    EXPECT_EQ(skipped, image(r));
    r->Custom_Com = QStringLiteral("[S1]");
    EXPECT_NE(skipped, image(r));
    // A template without lines shows the name and outline.
    r->Custom_Com = QString();
    EXPECT_EQ(draw(r).pixel(0, 0), 0xFFFFFFu);
}

TEST_F(TemplatePreviewTest, TimerDisplayFlagPutsLinesAtTheLeftWhateverTheAlignment) {
    window_struct* r = clock_region(REGION_TIMER, 96, 32, QStringLiteral("A"), QStringLiteral("[S0]"));
    r->Font_Para = 0x20;  // right
    const int aw = gfx::textWidth(gfx::LogFont{}, QStringLiteral("A"));
    EXPECT_GE(lit_box(draw(r)).left(), 96 - aw);
    r->show_flags[0] = 0x40;  // Show_Info bit 6
    EXPECT_LT(lit_box(draw(r)).right(), aw);
}

TEST_F(TemplatePreviewTest, WeatherIconsAreDrawnInRedAloneAndBounded) {
    // Glyph 1 of a one-glyph list is icon 0: the small icons (28 x 16), lh
    // 16, gap (40 - 16) / 2 = 12. Entry 160 is written by no preview.
    window_struct* r = clock_region(REGION_WEATHER, 64, 40, QStringLiteral("A"), QStringLiteral("[D20_0_1]"));
    r->show_flags[1] = 1;  // Icon_Show
    render::shared_field_values().entries[160] = 0;
    const gfx::Bitmap& b = draw(r);
    const render::icon_list& icons = render::il_weather_16();
    const QImage icon = icons.icons[0].convertToFormat(QImage::Format_RGB888);
    int lit = 0;
    for (int y = 0; y < icons.height; ++y)
        for (int x = 0; x < icons.width; ++x) {
            const plat::WinColor want = plat::winRgb(qRed(icon.pixel(x, y)), 0, 0);
            ASSERT_EQ(b.pixel(x, 12 + y), want) << x << "," << y;
            lit += want != 0;
        }
    EXPECT_GT(lit, 20);
    EXPECT_TRUE(QRect(0, 12, icons.width, icons.height).contains(lit_box(b)));

    // Icons off: measured, not drawn; an index past the 33 icons: nothing.
    r->show_flags[1] = 0;
    EXPECT_TRUE(lit_box(draw(r)).isNull());
    r->show_flags[1] = 1;
    render::shared_field_values().entries[160] = 40;
    EXPECT_TRUE(lit_box(draw(r)).isNull());
    // A time region has no icons: the glyph count itself draws nothing.
    window_struct* t = clock_region(REGION_TIME, 64, 40, QStringLiteral("A"), QStringLiteral("[S1][S0]"));
    EXPECT_EQ(lit_box(draw(t)).left(),
              lit_box(draw(clock_region(REGION_TIME, 64, 40, QStringLiteral("A"), QStringLiteral("[S0]")))).left());
}

TEST_F(TemplatePreviewTest, DialAtThreeOclockPointsTheHourHandRight) {
    // 64 x 64: hour hand k = 4 from (32, 32) towards the right, its end point
    // left out. The rounded constants leave the angle a = -2e-8, a hair
    // below 0: the end is (trunc(32 + 16 cos a), trunc(32 + 16 sin a)) =
    // (47, 31). Full colour: position 2 is blue.
    window_struct* r = clock_region(REGION_DIAL, 64, 64, QString(), QString());
    r->dial_settings[3] = 2;   // hour hand colour
    r->dial_settings[13] = 1;  // hour hand width
    r->dial_settings[8] = 2;   // no hour ticks
    const gfx::Bitmap& b = draw(r);
    const struct {
        int x, y;
        plat::WinColor want;
    } pixels[] = {{32, 32, kBlue},  {39, 32, kBlue},  {41, 31, kBlue}, {46, 31, kBlue},
                  {47, 31, kBlack}, {31, 32, kBlack}, {32, 20, kBlack} /* no minute or second hand */};
    for (const auto& px : pixels) EXPECT_EQ(b.pixel(px.x, px.y), px.want) << px.x << "," << px.y;

    // A colour byte past the palette is black, not read past it.
    r->dial_settings[3] = 9;
    EXPECT_TRUE(lit_box(draw(r)).isNull());
}

TEST_F(TemplatePreviewTest, DialTicksNumeralsAndText) {
    // 128 x 128: face positions on a radius of 64 - 6 = 58 round (64, 64).
    window_struct* r = clock_region(REGION_DIAL, 128, 128, QStringLiteral("A"), QStringLiteral("[S0]"));
    r->dial_settings[1] = 0;  // hour ticks red
    r->dial_settings[2] = 1;  // minute ticks green
    r->dial_settings[8] = 1;  // numerals
    r->dial_settings[12] = 1;
    const gfx::Bitmap& b = draw(r);
    // Minute ticks: position 1 at (64 + trunc(58 sin 6°), 64 + trunc(58 cos
    // 6°)) = (70, 121), position 16 at (trunc(64 + 58 sin 96°), trunc(64 +
    // 58 cos 96°)) = (121, 57).
    EXPECT_EQ(b.pixel(70, 121), kGreen);
    EXPECT_EQ(b.pixel(121, 57), kGreen);
    // "12" in red, centred on position 30, (64, 6); its neighbours "11" and
    // "1" stand left of column 44 and right of column 84.
    const gfx::LogFont font{QStringLiteral("宋体"), 12};
    const QSize e = gfx::textExtent(font, QStringLiteral("12"));
    QRect twelve;
    for (int y = 0; y < 6 + e.height(); ++y)
        for (int x = 44; x < 84; ++x)
            if (b.pixel(x, y) == kRed) twelve |= QRect(x, y, 1, 1);
    ASSERT_FALSE(twelve.isNull());
    EXPECT_TRUE(QRect(64 - e.width() / 2, 6 - e.height() / 2, e.width(), e.height()).contains(twelve));
    // Without ticks, the one text line (Text_Show 0) alone: at
    // (128 / 7) x 5 = 90, left.
    r->dial_settings[8] = 2;
    r->dial_settings[12] = 0;
    const int aw = gfx::textWidth(font, QStringLiteral("A"));
    const QRect text = lit_box(draw(r));
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(QRect(0, 90, aw, 16).contains(text));
}
