// A program border switched on or widened on the program page, over a region
// the geometry boxes put against the screen's edges: the region is fitted
// inside the border, its canvas panel with it, and Send takes the program;
// the boxes then keep the region inside the border.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "attributes/attribute.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "model/Struct.h"
#include "workspace/ScrollBoxEx.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/window_table.h"

namespace {

class BorderFit : public InstalledProgram {
protected:
    TForm3* panel = nullptr;

    void SetUp() override {
        InstalledProgram::SetUp();
        panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
        ASSERT_NE(panel, nullptr);
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_TIME));
    }
    static control_card_struct& card() { return current_screen()->play_list->card; }
    static program_struct* program() { return current_screen()->play_list->current_program; }
    template <typename T> T* find(const char* name) {
        T* w = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types a number into a geometry box as the operator does: a click
    // into it, all selected, the digits, Tab.
    void type_into(const char* box, int value) {
        auto* spin = find<QSpinBox>(box);
        spin->window()->activateWindow();
        QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Tab);
    }
    static void click_node(QTreeWidgetItem* node) {
        QTreeWidget* tv = Form1->tree_view();
        tv->scrollToItem(node);
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(node).center());
    }
    static QTreeWidgetItem* program_node() { return Form1->tree_view()->topLevelItem(0)->child(0); }
    // The operator picks a style from the list.
    void choose_style(int index) {
        auto* combo = find<QComboBox>("cbb_frame_single");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Where the region lies, and where its panel on the canvas.
    static QRect rect_of(const window_struct* w) {
        return {w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height};
    }
    static QRect panel_rect(window_struct* w) {
        TScrollBoxEx* box = Form4->panel_of(w);
        return box ? box->geometry() : QRect();
    }
    // Send as from the main window, the sending dialog closed once it shows;
    // whether the program's bundle was written.
    bool send() {
        auto* dialog = created_window_as<TForm9>(QStringLiteral("TForm9"));
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [dialog] {
            if (dialog->isVisible()) dialog->close();
        });
        watch.start();
        QFile::remove(dir.path() + "/tmp/prg1/prg1.prz");
        Form1->sbtn_sendClick();
        return QFile::exists(dir.path() + "/tmp/prg1/prg1.prz");
    }
};

}  // namespace

TEST_F(BorderFit, ABorderSwitchedOnOverAnEdgeRegionFitsItAndSendTakesIt) {
    window_struct* w = program()->current_region;
    const int W = card().Screen_Width, H = card().Screen_Height;
    ASSERT_GT(W, 100);
    ASSERT_GT(H, 16);
    // Against the right and bottom edges: the boxes take what keeps it inside.
    type_into("ud_win_w", 100);
    type_into("ud_win_h", 16);
    type_into("ud_win_x", 4000);
    type_into("ud_win_y", 4000);
    ASSERT_EQ(rect_of(w), QRect(W - 100, H - 16, 100, 16));
    ASSERT_TRUE(send());

    click_node(program_node());
    ASSERT_EQ(panel->page_index(), 1);
    find<QCheckBox>("chk_prg_frame")->click();
    ASSERT_EQ(program()->Frame, 1);
    const int b1 = program()->Frame_Width;
    ASSERT_GE(b1, 1);
    EXPECT_EQ(rect_of(w), QRect(W - 2 * b1 - 100, H - 2 * b1 - 16, 100, 16));
    EXPECT_EQ(panel_rect(w), rect_of(w));
    EXPECT_TRUE(send()) << code_notifier.boxes.join('\n').toStdString();

    // Widened: a style three rows wide.
    choose_style(4);
    ASSERT_EQ(program()->Frame_Width, 3);
    EXPECT_EQ(rect_of(w), QRect(W - 6 - 100, H - 6 - 16, 100, 16));
    EXPECT_EQ(panel_rect(w), rect_of(w));
    EXPECT_TRUE(send()) << code_notifier.boxes.join('\n').toStdString();
    EXPECT_TRUE(code_notifier.boxes.isEmpty()) << code_notifier.boxes.join('\n').toStdString();

    // Back on the region, the boxes keep it inside the border.
    click_node(program_node()->child(0));
    ASSERT_EQ(panel->geometry_spin(geometry_field::x), W - 6 - 100);
    type_into("ud_win_x", 4000);
    type_into("ud_win_w", 4000);
    type_into("ud_win_h", 4000);
    EXPECT_EQ(rect_of(w), QRect(W - 6 - 100, H - 6 - 16, 100, 16));
    type_into("ud_win_x", 0);
    type_into("ud_win_w", 4000);
    EXPECT_EQ(w->Panel_Width, W - 6);
    EXPECT_TRUE(send()) << code_notifier.boxes.join('\n').toStdString();
}
