// The wheel over the attribute panel, through the real controls: wheel turns
// delivered to the widget under the pointer.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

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

    int scrolled = 0;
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
            if (in_page && bar->maximum() > 0) {
                EXPECT_NE(bar->value(), at) << name;
                ++scrolled;
            }
        }
    }
    EXPECT_GT(scrolled, 30);  // the panel was low enough for most pages to scroll
    panel->commit_pending_edits();
    const QByteArray after = saved_project();
    EXPECT_EQ(after.toStdString(), before.toStdString());
}

// Clicked or tabbed into, a list takes the wheel, and the page stays where it is.
TEST_F(NumberBoxes, AFocusedBoxTakesTheWheel) {
    ASSERT_TRUE(tree.add_region_ui(REGION_SENSOR));
    ASSERT_TRUE(show_panel(224));
    select_region_node(0, 1);
    auto* font = find<QComboBox>("cbb_s_font");
    QScrollBar* bar = scroller_of(current_page())->verticalScrollBar();
    scroller_of(current_page())->ensureWidgetVisible(font, 0, 0);
    const int at = bar->value();
    const int item = font->currentIndex();
    font->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), font);
    turn_wheel(panel.get(), font->mapTo(panel.get(), font->rect().center()), -120);
    EXPECT_EQ(font->currentIndex(), item + 1);
    EXPECT_EQ(region()->Font_Name.str(), font->currentText());
    EXPECT_EQ(bar->value(), at);
}

}  // namespace
