// The capability refresh, the program walk after a size change, and the
// texts and size rules of the screen-parameter dialog.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "link/screen_setup.h"
#include "link/screen_ui.h"
#include "model/Struct.h"
#include "model/controller_description.h"
#include "model/services.h"
#include "screen_ui_doubles.h"
#include "test_support.h"

namespace {

// Writes a led.ctl holding a "K" section and an "All" section, and gives apply_screen_to_ui a
// page, an editor and a commands recorder with the last two targets left null.
class CapabilityRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testsupport::writeFile(dir.filePath("led.ctl"), "[K]\nt=0x1E\n[All]\nt=254\n"));
        targets = {&page, &editor, &commands, nullptr, nullptr};
        // Picks the "K" section of led.ctl for the card's controller type.
        card.Screen_Control = QStringLiteral("K");
    }
    // Reads led.ctl again on each call, so changing the card between calls is enough to change
    // what is applied.
    void apply() { apply_screen_to_ui(card, ledctl::controller_description(dir.filePath("led.ctl")), targets); }

    QTemporaryDir dir;
    control_card_struct card;
    RecordingScreenPage page;
    RecordingEditor editor;
    RecordingCommands commands;
    screen_ui_targets targets;
};

TEST_F(CapabilityRefresh, MaskSwitchesTheGovernedRegionKinds) {
    card.Screen_Color = 2;
    apply();
    // Under the "K" mask four region kinds are enabled, each by its tool button and its menu item;
    // the other four are disabled.
    EXPECT_EQ(commands.enabled,
              QStringList({"btn_single", "N34", "btn_image", "N35", "btn_clock", "N36", "btn_dial", "N37"}));
    EXPECT_EQ(commands.disabled, QStringList({"N40", "btn_timer", "N38", "N39"}));

    for (const char* type : {"All", "Missing"}) {
        // A fresh recorder per type, so counts from the previous apply are not added in.
        commands = RecordingCommands();
        card.Screen_Control = QString::fromLatin1(type);
        apply();
        // "All" enables all 12 names, and a type with no section in led.ctl disables all 12.
        EXPECT_EQ(commands.enabled.size(), type[0] == 'A' ? 12 : 0) << type;
        EXPECT_EQ(commands.disabled.size(), type[0] == 'A' ? 0 : 12) << type;
    }
}

TEST_F(CapabilityRefresh, ColourListsFollowTheColourMode) {
    struct row {
        int colour;
        QStringList items;
        int frame_db;  // -1 untouched
    };
    const row rows[] = {
        {2, {"红", "绿", "蓝", "黄", "青", "紫", "白"}, 1},
        {0, {"红"}, 0},
        {1, {"红", "绿", "黄"}, 1},
        {5, {}, -1},
    };
    for (const row& r : rows) {
        // A fresh page, so frame_db reads -1 when the switch is not touched.
        page = RecordingScreenPage();
        card.Screen_Color = u8(r.colour);
        apply();
        EXPECT_EQ(page.colours, r.items) << r.colour;
        EXPECT_EQ(editor.colours, r.items) << r.colour;
        EXPECT_EQ(page.frame_db, r.frame_db) << r.colour;
    }
    // Running twice changes nothing the second time.
    const RecordingScreenPage before = page;
    apply();
    EXPECT_EQ(page.colours, before.colours);
}

TEST(ProgramWalk, StartsAfterTheSelectedProgramAndEndsOnIt) {
    struct row {
        int count, selected;
        QList<int> order;
        int refreshes;  // of the selected node: the screen node, when there is no program
    };
    // Count 3 with program 1 selected selects 2, 0, then 1: the walk wraps past the end and
    // finishes on the selected program; with no programs nothing is selected and the selected node
    // is refreshed once.
    for (const row& r : {row{3, 1, {2, 0, 1}, 0}, row{3, 0, {1, 2, 0}, 0}, row{1, 0, {0}, 0}, row{0, 0, {}, 1}}) {
        RecordingTree tree;
        tree.count = r.count;
        tree.selected = r.selected;
        walk_program_nodes(tree);
        EXPECT_EQ(tree.selections, r.order) << r.count << " " << r.selected;
        EXPECT_EQ(tree.refreshes, r.refreshes) << r.count << " " << r.selected;
    }
}

TEST(ScreenSetupTexts, LinkModeNamesAreDistinctAndNonEmpty) {
    // Clears any language file, so the built-in names are returned.
    reset_services();
    const auto builtin = screensetup::link_mode_names();
    EXPECT_EQ(QStringList(builtin.begin(), builtin.end()), QStringList({"串口", "网络", "GPRS", "USB"}));

    MapLanguage lang;
    services().language_ini = &lang;
    // An empty map gives the English names through the readString defaults.
    const auto english = screensetup::link_mode_names();
    EXPECT_EQ(QStringList(english.begin(), english.end()), QStringList({"Serial", "Network", "GPRS", "USB"}));
    // Blank translations, two translations that are the same, and translations that take the other
    // modes' names.
    for (const auto& [serial, network] : {std::pair{"", ""}, std::pair{"Port", "Port"}, std::pair{"USB", "GPRS"}}) {
        lang.values = {{"Setup/Serial", serial}, {"Text/Network", network}};
        const auto names = screensetup::link_mode_names();
        QStringList list(names.begin(), names.end());
        // removeDuplicates returning 0 shows the four names stayed distinct.
        EXPECT_EQ(list.removeDuplicates(), 0) << serial << network;
        for (const QString& n : names) EXPECT_FALSE(n.trimmed().isEmpty());
    }
    // Cleared again before `lang` goes out of scope, so later tests do not read from it.
    reset_services();
}

TEST(ScreenSetupTexts, SizesAndSummaryRows) {
    // "100" gives 96, "7" gives 0, text that is not a number gives 16, and spaces around a number
    // are ignored.
    EXPECT_EQ(screensetup::typed_size("100"), 96);
    EXPECT_EQ(screensetup::typed_size("abc"), 16);
    EXPECT_EQ(screensetup::typed_size(" 64 "), 64);
    EXPECT_EQ(screensetup::typed_size("7"), 0);
    EXPECT_EQ(screensetup::summary_size_row(512, 32, "三基色"), QStringLiteral("512*32 , 三基色"));
    EXPECT_EQ(screensetup::summary_link_row(0, "COM3", "9600", "串口", "1.2.3.4"),
              QStringLiteral("COM3 , 波特率 9600"));
    EXPECT_EQ(screensetup::summary_link_row(1, "COM3", "9600", "网络", "1.2.3.4"), QStringLiteral("网络 , 1.2.3.4"));
    // Mode 3 has no link row.
    EXPECT_EQ(screensetup::summary_link_row(3, "COM3", "9600", "USB", "1.2.3.4"), std::nullopt);
}

}  // namespace
