// The weather region's template from days, items, labels and layout, and
// the place names kept whole or refused: texts written out by hand.
#include <gtest/gtest.h>

#include "attributes/glyph/weather_template.h"
#include "model_doubles.h"

namespace {

using WeatherPlace = ModelServicesTest;

// Layout 0 with today and tomorrow both shown and labelled gives one line per day, and the two
// lines are joined by a single newline.
TEST(WeatherTemplate, PiecesByDayLayoutAndItem) {
    glyph::weather_choice c;
    c.layout = 0;
    c.days[0] = c.days[1] = true;
    c.labelled[0] = c.labelled[1] = true;
    c.icon = true;
    EXPECT_EQ(glyph::weather_template(c),
              QStringLiteral("[S23][S10][S10][D10_0_59][S10][S10]\n[S24][S10][S10][D12_0_59][S10][S10]"));

    // Tomorrow's label cleared: its piece goes, today's stays.
    c.labelled[1] = false;
    EXPECT_EQ(glyph::weather_template(c), QStringLiteral("[S23][S10][S10][D10_0_59][S10][S10]\n[D12_0_59][S10][S10]"));

    // A fresh choice, so nothing set on c carries over. Day 0 is off and days 1 and 2 are on, and
    // only day 2 is labelled. Each shown day gives a two-line block, a lone [S10] line separates
    // the blocks, and one [S25][S10][S10] line appears.
    glyph::weather_choice m;
    m.layout = 1;
    m.days[0] = false;
    m.days[2] = true;
    m.labelled[2] = true;
    m.days[1] = true;
    m.temperature = m.weather = true;
    EXPECT_EQ(glyph::weather_template(m),
              QStringLiteral("[S16][D12_4_0][D12_5_0][D12_6_0][S14][D13_0_0][D13_1_0][D13_2_0][S20][S10][S10]\n"
                             "[S15][D12_1_0][D12_2_0][D12_3_0]"
                             "\n[S10]\n"
                             "[S25][S10][S10]\n"
                             "[S16][D14_4_0][D14_5_0][D14_6_0][S14][D15_0_0][D15_1_0][D15_2_0][S20][S10][S10]\n"
                             "[S15][D14_1_0][D14_2_0][D14_3_0]"));

    // The same choice under layout 2 is expected to give an empty template.
    m.layout = 2;
    EXPECT_EQ(glyph::weather_template(m), QString());
}

TEST_F(WeatherPlace, NamesThatDoNotFitAreRefusedWhole) {
    reset_model();
    window_struct w;
    w.Province = QStringLiteral(u"北京");
    w.City = QStringLiteral(u"北京");
    w.County = QStringLiteral(u"北京");
    // Fifteen characters is the longest county name accepted and sixteen the shortest refused, so
    // the limit is tried from both sides.
    const QString fits(15, QChar(u'长')), too_long(16, QChar(u'长'));
    // The refusal is whole: the province and county keep their old values even though the new
    // province would fit.
    EXPECT_FALSE(glyph::store_place(w, QStringLiteral(u"广东"), QStringLiteral(u"广州"), too_long));
    EXPECT_EQ(w.Province.str(), QStringLiteral(u"北京"));
    EXPECT_EQ(w.County.str(), QStringLiteral(u"北京"));
    // ASSERT stops the test before lines[0] is read if nothing was logged.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].text.contains(too_long));
    EXPECT_EQ(log.lines[0].colour, LOG_RED);
    // After a refusal, a name that fits is still stored, and the province is written along with
    // it.
    EXPECT_TRUE(glyph::store_place(w, QStringLiteral(u"广东"), QStringLiteral(u"广州"), fits));
    EXPECT_EQ(w.County.str(), fits);
    EXPECT_EQ(w.Province.str(), QStringLiteral(u"广东"));
}

}  // namespace
