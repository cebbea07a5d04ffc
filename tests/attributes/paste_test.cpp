// Pasting into every box the operator types text into, when the clipboard
// holds nothing at all (as an empty X clipboard or selection gives) and when
// it holds text: the first inserts nothing, the second inserts the text.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "attributes/DocEdit.h"
#include "fixture.h"
#include "test_support.h"

namespace {

QString text_of(QWidget* box) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    return static_cast<QTextEdit*>(box)->toPlainText();
}

// Clicks into the box and pastes with the keys, first an empty clipboard,
// then one with text.
void paste_into(QWidget* box, const std::string& name) {
    QWidget* inside = qobject_cast<QAbstractScrollArea*>(box)->viewport();
    QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), box) << name;
    const QString before = text_of(box);
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text_of(box), before) << name;
    QApplication::clipboard()->setText(QStringLiteral(u"粘贴"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(text_of(box).contains(QStringLiteral(u"粘贴"))) << name;
}

class Paste : public PanelTest {
protected:
    bool show_panel() {
        panel->resize(1263, 600);
        panel->show();
        panel->activateWindow();
        return QTest::qWaitForWindowActive(panel.get(), 5000);
    }
};

TEST_F(Paste, AnEmptyClipboardPastesNothingIntoThePanelsTextBoxes) {
    struct box_case {
        int kind;  // region kind, -1 for the program page
        const char* box;
    };
    const box_case cases[] = {
        {REGION_SUBTITLE, "redt_single"},
        {REGION_MULTIFUNCTION, "mmo_custom_time"},
        {REGION_MULTIFUNCTION, "mmo_custom_strings"},
        {REGION_DYNAMIC_FONT, "mmo_dtzk_default_txt"},
        {-1, "mmo_tts"},
    };
    const QString subtitle = dir.path() + "/news.rtf";
    ASSERT_TRUE(testsupport::writeFile(subtitle, "{\\rtf1\\ansi news}"));
    program()->tts.TTS_Enable = 1;
    ASSERT_TRUE(show_panel());
    for (const box_case& c : cases) {
        if (c.kind < 0) {
            select_program_node(0);
        } else {
            ASSERT_TRUE(tree.add_region_ui(c.kind)) << c.box;
            if (c.kind == REGION_SUBTITLE) {
                ASSERT_TRUE(add_file(screen(), subtitle));
            }
            select_region_node(0, program()->region_count - 1);
        }
        auto* box = find<QWidget>(c.box);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << c.box;
        paste_into(box, c.box);
    }
}

TEST_F(Paste, AnEmptyClipboardPastesNothingIntoTheTextEditor) {
    TForm7 editor;
    editor.set_modal_loop(false);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 5000));
    paste_into(editor.findChild<QTextEdit*>("rve1"), "rve1");
}

}  // namespace
