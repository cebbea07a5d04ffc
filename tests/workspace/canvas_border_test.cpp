// The program border on the canvas as the operator meets it: the canvas shows
// the border of the program chosen in the tree and nothing else. Read from
// the canvas's own picture (grab), since the content area lets the border
// strip through wherever no region covers it.
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "fixture.h"
#include "model/Struct.h"
#include "model/services.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/program.h"

namespace {

class CanvasBorder : public RunningWorkspaceTest {
protected:
    void SetUp() override {
        RunningWorkspaceTest::SetUp();
        services().draw_window_preview = [](window_struct*) {};
    }
    static program_struct* program() { return current_screen()->play_list->current_program; }
    // A new program with one image/text region, with a border of one colour
    // (red in the low byte) and width, or none for width 0.
    static void add_program(u32 colour, int width) {
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
        window_struct* r = program()->current_region;
        r->Panel_Left = 20;
        r->Panel_Top = 8;
        r->Panel_Width = 40;
        r->Panel_Height = 16;
        Form4->place_region_panel(r);
        for (auto& row : program()->frame_pattern)
            for (u32& c : row) c = colour;
        program()->Frame = width > 0;
        program()->Frame_Width = u8(width);
    }
    static QTreeWidgetItem* program_node(int k) { return Form2->tree()->topLevelItem(0)->child(k); }
    static void click(QTreeWidgetItem* node) {
        QTreeWidget* tv = Form2->tree();
        tv->scrollToItem(node);
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(node).center());
    }
    static int pixels_of(const QColor& colour) {
        const QImage shot = Form4->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == colour;
        return n;
    }
    // The border is drawn by a timer step: wait for what the canvas shows.
    static bool shows(const std::function<bool()>& what) { return QTest::qWaitFor(what, 10000); }
};

}  // namespace

// Program 1: red border 3 wide; program 2: none; program 3: green border
// 1 wide. Every way between them leaves only the chosen program's border.
TEST_F(CanvasBorder, TheCanvasShowsTheChosenProgramsBorderAndNoOther) {
    add_program(0x0000FFu, 3);
    add_program(0, 0);
    add_program(0x00FF00u, 1);
    const QColor red(Qt::red), green(Qt::green);
    // What the canvas shows with each program chosen.
    const std::function<bool()> shown[] = {
        [&] { return Form4->grab().toImage().pixelColor(1, 1) == red && pixels_of(green) == 0; },
        [&] { return pixels_of(red) == 0 && pixels_of(green) == 0; },
        [&] { return pixels_of(red) == 0 && Form4->grab().toImage().pixelColor(0, 0) == green; },
    };
    const struct {
        int from, to;
        const char* what;
    } cases[] = {
        {0, 1, "bordered to unbordered"},
        {1, 0, "unbordered to bordered"},
        {0, 2, "wide border to a narrow one"},
        {2, 1, "narrow border to none"},
    };
    for (const auto& c : cases) {
        click(program_node(c.from));
        ASSERT_EQ(Form2->tree()->currentItem(), program_node(c.from)) << c.what;
        ASSERT_TRUE(shows(shown[c.from])) << c.what;
        click(program_node(c.to));
        ASSERT_EQ(Form2->tree()->currentItem(), program_node(c.to)) << c.what;
        EXPECT_TRUE(shows(shown[c.to])) << c.what << ": " << pixels_of(red) << " red, " << pixels_of(green) << " green";
    }
}

// Each program deleted in turn with the delete command: what is then chosen
// shows its own border or none, also when no program is left.
TEST_F(CanvasBorder, ADeletedProgramsBorderGoesWithIt) {
    add_program(0x0000FFu, 2);
    add_program(0, 0);
    add_program(0x0000FFu, 2);
    const QColor red(Qt::red);
    const bool red_after[] = {false, true, false};  // the unbordered one, the last, none
    for (int k = 0; k < 3; ++k) {
        click(program_node(0));
        ASSERT_EQ(Form2->tree()->currentItem(), program_node(0)) << k;
        ASSERT_TRUE(shows([&] { return (pixels_of(red) > 0) == (k != 1); })) << k;
        Form1->sbtn_delClick();
        ASSERT_EQ(current_screen()->play_list->program_count, 2 - k) << k;
        EXPECT_TRUE(shows([&] { return (pixels_of(red) > 0) == red_after[k]; })) << k << ": " << pixels_of(red);
    }
}
