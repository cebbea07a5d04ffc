// The weather page with the weather library stand-in: the place cascade
// fetching and storing, a selected region showing the weather file already
// there without fetching, the template rebuilt from the days, items, labels
// and layout, and nothing done without the library.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "fixture.h"
#include "render/field_values.h"
#include "test_support.h"
#include "workspace/Dll_interface.h"

using testsupport::readFile;

namespace {

// Each test starts with the weather library copied into the temporary directory and bound from
// there, a weather region added and selected in the tree, and the shared value table cleared, so
// no test sees values or redraws left by another.
class WeatherPage : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The library is bound from the temporary directory, and the weather files the tests check
        // sit under that same directory in weather_tmp.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), dir.path() + "/Weather.dll"));
        ASSERT_TRUE(bind_weather_library(dir.path() + "/Weather.dll"));
        // The value table is shared by all tests, so it is cleared before the region is selected
        // and fills it.
        render::shared_field_values().entries.fill(0);
        ASSERT_TRUE(tree.add_region_ui(REGION_WEATHER));
        panel->FormShow();  // the province list
        select_region_node(0, 1);
        // Reset after setup so each test counts only the redraws its own actions cause.
        redraws = 0;  // the selection drew the region with its place's values
    }
    void TearDown() override {
        // The library is unbound before the table is cleared and the base fixture is torn down.
        unbind_weather_library();
        render::shared_field_values().entries.fill(0);
        PanelTest::TearDown();
    }
    // Item texts of the named combo box, in list order, for comparing a whole cascade level at
    // once.
    QStringList items(const char* combo) {
        QStringList out;
        auto* c = find<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    QString weather_file(const QString& county) { return dir.path() + "/weather_tmp/" + county + ".ini"; }
    // Clicks only when the box's state differs, so the page's click handler runs as it would for a
    // user and a box already in the wanted state is left alone.
    void set_box(const char* name, bool on) {
        auto* b = find<QCheckBox>(name);
        if (b->isChecked() != on) b->click();
    }
    // Selecting all first makes the typed text replace the old text; an empty text is sent as
    // Delete, because typing an empty string would leave the old text in place.
    void edit(const char* name, const QString& text) {
        auto* e = find<QLineEdit>(name);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
};

TEST_F(WeatherPage, ChoosingAProvinceFetchesAndStoresTheFirstPlace) {
    // The region's own place was shown without fetching anything.
    EXPECT_FALSE(QFile::exists(weather_file(QStringLiteral(u"北京"))));
    EXPECT_EQ(find<QComboBox>("cbb_weather_county")->currentText(), QStringLiteral(u"北京"));

    auto* provinces = find<QComboBox>("cbb_weather_province");
    const int guangdong = provinces->findText(QStringLiteral(u"广东"));
    ASSERT_GE(guangdong, 0);
    // One province choice moves the whole cascade: the city list takes the province's cities, the
    // county list takes the first city's counties, the first of each is stored in the region, and
    // the preview is redrawn once.
    choose("cbb_weather_province", guangdong);
    EXPECT_EQ(items("cbb_weather_city"), QStringList({QStringLiteral(u"广州"), QStringLiteral(u"深圳")}));
    EXPECT_EQ(items("cbb_weather_county"),
              QStringList({QStringLiteral(u"广州"), QStringLiteral(u"番禺"), QStringLiteral(u"从化")}));
    EXPECT_EQ(region()->Province.str(), QStringLiteral(u"广东"));
    EXPECT_EQ(region()->City.str(), QStringLiteral(u"广州"));
    EXPECT_EQ(region()->County.str(), QStringLiteral(u"广州"));
    EXPECT_EQ(redraws, 1);

    // The value table holds the file's values.
    const QString text = QString::fromUtf8(readFile(weather_file(QStringLiteral(u"广州"))));
    ASSERT_TRUE(text.startsWith("[WeatherInfo]"));
    // Every key=value line after the header must appear in the table, with the value masked to its
    // low byte, so a stored 300 is expected as 44.
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts).mid(1)) {
        const QStringList kv = line.split('=');
        EXPECT_EQ(render::shared_field_values().entries[kv[0].toInt()], kv[1].toInt() & 0xFF) << line.toStdString();
    }

    // Each county choice fetches its own file as well.
    choose("cbb_weather_county", 1);
    EXPECT_EQ(region()->County.str(), QStringLiteral(u"番禺"));
    EXPECT_TRUE(QFile::exists(weather_file(QStringLiteral(u"番禺"))));
}

TEST_F(WeatherPage, SelectingARegionReadsItsWeatherFileWithoutFetching) {
    // The entries are chosen to test the read path: 300 is expected as 44 (300 & 0xFF), and -1
    // must leave entry 6 at the 9 set before selecting.
    const QByteArray hand = "[WeatherInfo]\r\n5=300\r\n6=-1\r\n80=3\r\n";
    ASSERT_TRUE(testsupport::writeFile(weather_file(QStringLiteral(u"海淀")), hand));
    region()->County = QStringLiteral(u"海淀");
    render::shared_field_values().entries[6] = 9;
    select_region_node(0, 1);
    EXPECT_EQ(find<QComboBox>("cbb_weather_county")->currentText(), QStringLiteral(u"海淀"));
    EXPECT_EQ(render::shared_field_values().entries[5], 44);
    EXPECT_EQ(render::shared_field_values().entries[6], 9);
    EXPECT_EQ(render::shared_field_values().entries[80], 3);
    EXPECT_EQ(readFile(weather_file(QStringLiteral(u"海淀"))), hand);  // not fetched again
    EXPECT_EQ(redraws, 1);  // drawn with those values at once

    // A stored city that the province does not have: the county list stays.
    region()->City = QStringLiteral(u"深圳");
    // The stored city is not among this province's cities, so no city is selected, and the county
    // list is not rebuilt and still shows the stored county.
    select_region_node(0, 1);
    EXPECT_TRUE(find<QComboBox>("cbb_weather_city")->currentIndex() < 0);
    EXPECT_EQ(find<QComboBox>("cbb_weather_county")->currentText(), QStringLiteral(u"海淀"));
}

TEST_F(WeatherPage, TheTemplateFollowsDaysItemsLabelsAndLayout) {
    // With both days and only the icon item on, the template has one line per day joined by "\n";
    // [S23] and [S24] name the glyph lines holding today's and tomorrow's labels.
    find<QRadioButton>("rb_weather_lines_0")->click();
    set_box("chk_taday", true);
    set_box("chk_tomorrow", true);
    set_box("chk_weather_temp", false);
    set_box("chk_weather_weather", false);
    set_box("chk_weather_icon", true);
    EXPECT_EQ(region()->Show_Type, 0);
    EXPECT_EQ(region()->Show_Day2, 1);
    EXPECT_EQ(region()->show_flags[2], 0);
    EXPECT_EQ(region()->Custom_Com.str(),
              QStringLiteral("[S23][S10][S10][D10_0_59][S10][S10]\n[S24][S10][S10][D12_0_59][S10][S10]"));

    // Tomorrow's label cleared: its glyph line empties and the preview is
    // redrawn; the template stays until a choice rebuilds it without the piece.
    const QString built = region()->Custom_Com.str();
    const int drawn = redraws;
    // Clearing a label empties its glyph line and redraws, but leaves the template unchanged.
    edit("edt_tomorrow", QString());
    EXPECT_EQ(region()->Custom_Com.str(), built);
    EXPECT_EQ(redraws, drawn + 1);
    const QStringList glyphs = region()->Custom_Str.str().split("\r\n");
    EXPECT_EQ(glyphs.value(23), QStringLiteral(u"今天"));
    EXPECT_EQ(glyphs.value(24), QString());
    // Clicking the already chosen layout still rebuilds the template, which now drops tomorrow's
    // label piece.
    find<QRadioButton>("rb_weather_lines_0")->click();
    EXPECT_EQ(region()->Custom_Com.str(), QStringLiteral("[S23][S10][S10][D10_0_59][S10][S10]\n[D12_0_59][S10][S10]"));
    edit("edt_weather_temp", "Tmp");
    EXPECT_EQ(region()->Custom_Str.str().split("\r\n").value(16), "Tmp");

    // Layout 2 keeps no template at all.
    find<QRadioButton>("rb_weather_lines_2")->click();
    EXPECT_EQ(region()->Show_Type, 2);
    EXPECT_EQ(region()->Custom_Com.str(), QString());

    choose("cbb_weather_ico", 1);
    EXPECT_EQ(region()->Icon_Size(), 1);
    // The left button turns 0x4F into 0x8F: the low four bits stay, and the bit above them changes
    // from 0x40 to 0x80.
    region()->Font_Para = 0x4F;
    find<QAbstractButton>("btn_weather_left")->click();
    EXPECT_EQ(region()->Font_Para, 0x8F);
}

TEST_F(WeatherPage, WithoutTheLibraryThePlaceStays) {
    // With no library bound, a province choice stores nothing and draws nothing.
    unbind_weather_library();
    auto* provinces = find<QComboBox>("cbb_weather_province");
    choose("cbb_weather_province", provinces->findText(QStringLiteral(u"上海")));
    EXPECT_EQ(region()->Province.str(), QStringLiteral(u"北京"));
    EXPECT_EQ(redraws, 0);
}

}  // namespace
