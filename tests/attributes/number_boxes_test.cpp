// The wheel and the typed numbers of the attribute panel, through the real
// controls: wheel turns delivered to the widget under the pointer, keys typed
// into the box that has the focus, ended with Enter or Tab.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "attributes/NewTableForm.h"
#include "attributes/SplitTable.h"
#include "fixture.h"
#include "model/projectfile/project_file.h"
#include "test_support.h"

using testsupport::readFile;
using testsupport::turn_wheel;

namespace {

class NumberBoxes : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        services().now = [] { return QDateTime(QDate(2014, 5, 6), QTime(7, 8, 9)); };
        screen()->max_regions = 16;
    }
    // The panel as docked at the bottom of the main window: pages taller
    // than it scroll.
    bool show_panel(int height) {
        panel->resize(1263, height);
        panel->show();
        panel->activateWindow();
        return QTest::qWaitForWindowActive(panel.get(), 5000);
    }
    attribute_page* current_page() { return panel->page(panel->page_index()); }
    static QScrollArea* scroller_of(QWidget* page) {
        return qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    }
    QByteArray saved_project() {
        const QString path = dir.path() + "/wheel.led";
        EXPECT_TRUE(write_project_file(*screen(), path).ok);
        return readFile(path);
    }
};

// What a box shows: a list's item, a spin box's or a date box's text.
QString shown(const QWidget* box) {
    if (auto* c = qobject_cast<const QComboBox*>(box)) return QString::number(c->currentIndex()) + c->currentText();
    return static_cast<const QAbstractSpinBox*>(box)->text();
}

QList<QWidget*> boxes_in(QWidget* root) {
    QList<QWidget*> boxes;
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) && w->isVisible()) boxes << w;
    return boxes;
}

// The operator turns the wheel over every list and number box of the page of
// every region kind, and over the panel's own boxes: the page scrolls, no box
// changes or takes the focus, and the saved project is what it was.
TEST_F(NumberBoxes, TheWheelScrollsThePageAndChangesNoBoxItPasses) {
    for (int type = REGION_TIME; type <= REGION_WEATHER; ++type) ASSERT_TRUE(tree.add_region_ui(type)) << type;
    ASSERT_EQ(program()->region_count, 11);
    ASSERT_TRUE(show_panel(224));
    // What selecting alone stores (a new subtitle region's document, made
    // when first shown) is the fill test's; the wheel must add nothing.
    for (int r = 0; r < program()->region_count; ++r) select_region_node(0, r);
    panel->commit_pending_edits();
    const QByteArray before = saved_project();

    int scrolled = 0, beside = 0;
    for (int r = 0; r < program()->region_count; ++r) {
        select_region_node(0, r);
        QWidget* page = current_page();
        QScrollArea* scroller = scroller_of(page);
        ASSERT_NE(scroller, nullptr);
        QScrollBar* bar = scroller->verticalScrollBar();
        QList<QWidget*> boxes = boxes_in(page);
        ASSERT_FALSE(boxes.isEmpty()) << page->objectName().toStdString();
        boxes << boxes_in(panel->findChild<QWidget*>("spnl_windows"))
              << boxes_in(panel->findChild<QWidget*>("pnl_win_frame"));
        for (QWidget* box : boxes) {
            const std::string name = page->objectName().toStdString() + " " + box->objectName().toStdString();
            const bool in_page = page->isAncestorOf(box);
            if (in_page) scroller->ensureWidgetVisible(box, 0, 0);
            const QString was = shown(box);
            const int at = bar->value();
            const bool down = at < bar->maximum();
            turn_wheel(panel.get(), box->mapTo(panel.get(), box->rect().center()), down ? -120 : 120);
            EXPECT_EQ(shown(box).toStdString(), was.toStdString()) << name;
            EXPECT_FALSE(box->hasFocus()) << name;
            // Over the page or beside it (name, geometry, region border):
            // the page scrolls.
            if (bar->maximum() > 0) {
                EXPECT_NE(bar->value(), at) << name;
                scrolled += in_page;
                beside += !in_page;
            }
        }
    }
    EXPECT_GT(scrolled, 30);  // the panel was low enough for most pages to scroll
    EXPECT_GT(beside, 10);
    panel->commit_pending_edits();
    const QByteArray after = saved_project();
    EXPECT_EQ(after.toStdString(), before.toStdString());
}

// Clicked or tabbed into, a list or a number box takes the wheel (over its
// text part too), and the page stays where it is.
TEST_F(NumberBoxes, AFocusedBoxTakesTheWheel) {
    ASSERT_TRUE(tree.add_region_ui(REGION_SENSOR));
    ASSERT_TRUE(show_panel(224));
    select_region_node(0, 1);
    const struct {
        const char* box;
        int delta;
    } cases[] = {{"cbb_s_font", -120}, {"ud_s_font", 120}};
    for (const auto& c : cases) {
        auto* box = find<QWidget>(c.box);
        QScrollBar* bar = scroller_of(current_page())->verticalScrollBar();
        scroller_of(current_page())->ensureWidgetVisible(box, 0, 0);
        const int at = bar->value();
        const QString was = shown(box);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box) << c.box;
        turn_wheel(panel.get(), box->mapTo(panel.get(), box->rect().center()), c.delta);
        EXPECT_NE(shown(box).toStdString(), was.toStdString()) << c.box;
        EXPECT_EQ(bar->value(), at) << c.box;
    }
    auto* font = find<QComboBox>("cbb_s_font");
    EXPECT_EQ(region()->Font_Name.str(), font->currentText());
}

// One row: a box of a page, what the operator types into it and how the
// typing ends, and the number the box shows and the record holds after.
struct typed_case {
    int kind;  // region kind, -1 for the program page
    const char* box;
    const char* typed;
    Qt::Key end;
    int result;
    std::function<int(program_struct*, window_struct*)> stored;
};

int font_size(program_struct*, window_struct* w) { return w->Font_Size; }
int file_stay(program_struct*, window_struct* w) { return w->current_file->Stay; }
int file_page(program_struct*, window_struct* w) { return w->current_file->current_page; }
int enter_stay(program_struct*, window_struct* w) { return w->current_file->Enter_Stay; }
int def_stay(program_struct*, window_struct* w) { return w->Def_Stay; }
int play_counts(program_struct* p, window_struct*) { return p->Play_Counts; }
int tts_counts(program_struct* p, window_struct*) { return p->tts.TTS_Play_Counts; }

// Digits stand while they are typed and nothing is stored or redrawn; Enter
// or Tab brings the number into the box's range, stores and redraws once, and
// the box shows the number stored.
TEST_F(NumberBoxes, ATypedNumberCountsOnceItIsComplete) {
    const typed_case cases[] = {
        {REGION_TIME, "ud_size", "300", Qt::Key_Return, 128, font_size},
        {REGION_TIME, "ud_size", "0", Qt::Key_Tab, 1, font_size},
        {REGION_DIAL, "ud_dial_font_size", "300", Qt::Key_Tab, 128, font_size},
        {REGION_MULTIFUNCTION, "ud_mfun_size", "300", Qt::Key_Return, 128, font_size},
        {REGION_SENSOR, "ud_s_font", "300", Qt::Key_Return, 255, font_size},
        {REGION_TIMER, "ud_kpt_font_size", "300", Qt::Key_Tab, 255, font_size},
        {REGION_WEATHER, "ud_weather_font_size", "300", Qt::Key_Return, 255, font_size},
        {REGION_FESTIVAL, "ud_fest_font_size", "300", Qt::Key_Return, 72, font_size},
        {REGION_FESTIVAL, "ud_fest_font_size", "4", Qt::Key_Tab, 8, font_size},
        {REGION_IMAGE_TEXT, "ud_stay", "70000", Qt::Key_Return, 65535, file_stay},
        {REGION_IMAGE_TEXT, "ud_frame", "300", Qt::Key_Return, 12, file_page},
        {REGION_IMAGE_TEXT, "ud_frame", "11", Qt::Key_Tab, 11, file_page},
        {REGION_SUBTITLE, "ud_single_enter_stay", "70000", Qt::Key_Return, 65535, enter_stay},
        {REGION_DYNAMIC_FONT, "ud_dtzk_stay", "70000", Qt::Key_Tab, 65535, def_stay},
        {-1, "ud_counts", "300", Qt::Key_Return, 255, play_counts},
        {-1, "ud_time", "70000", Qt::Key_Tab, 65535, play_counts},
        {-1, "ud_tts_counts", "300", Qt::Key_Return, 255, tts_counts},
    };
    const QString subtitle = dir.path() + "/news.rtf";
    ASSERT_TRUE(testsupport::writeFile(subtitle, "{\\rtf1\\ansi news}"));
    const QString picture = dir.path() + "/a.bmp";
    ASSERT_TRUE(testsupport::writeFile(picture, "BM"));
    program()->tts.TTS_Enable = 1;
    program()->tts.TTS_Play_Counts = 2;
    ASSERT_TRUE(show_panel(600));

    for (const typed_case& c : cases) {
        const std::string name = std::string(c.box) + " " + c.typed;
        if (c.kind < 0) {
            program()->Play_Mode = QLatin1String(c.box) == "ud_time" ? 2 : 1;  // the mode whose box is enabled
            select_program_node(0);
        } else {
            ASSERT_TRUE(tree.add_region_ui(c.kind)) << name;
            window_struct* w = region();
            if (c.kind == REGION_SUBTITLE) {
                ASSERT_TRUE(add_file(screen(), subtitle));
            }
            if (c.kind == REGION_IMAGE_TEXT) {
                ASSERT_TRUE(add_file(screen(), picture));
                w->current_file->page_count = 12;
                w->current_file->current_page = 3;
            }
            select_region_node(0, program()->region_count - 1);
        }
        auto* box = find<QSpinBox>(c.box);
        ASSERT_TRUE(box->isEnabled()) << name;
        const int before = c.stored(program(), region());
        scroller_of(current_page())->ensureWidgetVisible(box);
        QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
        redraws = 0;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << name;
        EXPECT_EQ(c.stored(program(), region()), before) << name;
        EXPECT_EQ(redraws, 0) << name;
        QTest::keyClick(QApplication::focusWidget(), c.end);
        EXPECT_EQ(box->value(), c.result) << name;
        EXPECT_EQ(box->text(), QString::number(c.result)) << name;
        EXPECT_EQ(c.stored(program(), region()), c.result) << name;
        if (QLatin1String(c.box).contains(QLatin1String("size")) || QLatin1String(c.box) == "ud_frame") {
            EXPECT_EQ(redraws, 1) << name;
        }
        if (QLatin1String(c.box) == "ud_frame") {
            EXPECT_EQ(box->maximum(), 12) << name;
        }
    }
}

// A command that reads the model (save, send, another node selected) takes
// the number still being typed, as if the box had been left.
TEST_F(NumberBoxes, PendingEditsTakeTheNumberBeingTyped) {
    ASSERT_TRUE(tree.add_region_ui(REGION_TIME));
    ASSERT_TRUE(show_panel(600));
    select_region_node(0, 1);
    auto* size = find<QSpinBox>("ud_size");
    size->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), size);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "40");
    EXPECT_NE(region()->Font_Size, 40);
    panel->commit_pending_edits();
    EXPECT_EQ(region()->Font_Size, 40);
    EXPECT_EQ(QApplication::focusWidget(), size);
}

// The table dialogs: what is typed into a count or size box is what OK
// inserts, brought into the box's range, and the box shows it. Enter that
// brings the number into range leaves the dialog open on the number shown;
// the next Enter inserts it.
TEST(TableDialogNumbers, WhatTheBoxShowsIsWhatIsInserted) {
    enum ending { enter, tab_then_ok, ok_by_code };
    const struct {
        bool split;
        const char* box;
        const char* typed;
        ending end;
        int result;
    } cases[] = {
        {false, "edt_cols", "300", enter, 255},
        {false, "edt_cols", "12", enter, 12},
        {false, "edt_rows", "300", tab_then_ok, 255},
        {false, "edt_rows", "0", enter, 1},
        {false, "edt_percent", "5", enter, 10},
        {false, "edt_percent", "75", ok_by_code, 75},
        {false, "edt_width", "2000", enter, 1000},
        {false, "edt_height", "2000", tab_then_ok, 1000},
        {true, "edt_col", "300", enter, 100},
        {true, "edt_row", "999", ok_by_code, 500},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.box) + " " + c.typed;
        TNewTable table;
        TSplitFm split;
        ok_flag_dialog* form = c.split ? static_cast<ok_flag_dialog*>(&split) : &table;
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form, 5000)) << name;
        if (QLatin1String(c.box) == "edt_width" || QLatin1String(c.box) == "edt_height")
            form->findChild<QRadioButton*>("rb_custom_size")->click();
        auto* edit = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(edit, nullptr) << name;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        switch (c.end) {
        case enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (QLatin1String(c.typed) != QString::number(c.result)) {
                EXPECT_TRUE(form->isVisible()) << name;
                EXPECT_FALSE(form->ok_flag()) << name;
                EXPECT_EQ(edit->text(), QString::number(c.result)) << name;
                EXPECT_EQ(QApplication::focusWidget(), edit->parentWidget()) << name;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            break;
        case tab_then_ok:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            form->findChild<QPushButton*>("btn_ok")->click();
            break;
        case ok_by_code:
            form->findChild<QPushButton*>("btn_ok")->click();  // the focus stays in the box
            break;
        }
        EXPECT_FALSE(form->isVisible()) << name;
        EXPECT_TRUE(form->ok_flag()) << name;
        EXPECT_EQ(edit->text(), QString::number(c.result)) << name;
        const richtext::NewTableOptions o = table.options();
        const int used = QLatin1String(c.box) == "edt_cols"      ? o.columns
                         : QLatin1String(c.box) == "edt_rows"    ? o.rows
                         : QLatin1String(c.box) == "edt_percent" ? o.percent
                         : QLatin1String(c.box) == "edt_width"   ? o.cellWidth
                         : QLatin1String(c.box) == "edt_height"  ? o.cellHeight
                         : QLatin1String(c.box) == "edt_col"     ? split.cols()
                                                                 : split.rows();
        EXPECT_EQ(used, c.result) << name;
    }
}

}  // namespace
