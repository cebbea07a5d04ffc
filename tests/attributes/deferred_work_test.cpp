// Work put off until a window is first shown: the helper on its own, and the
// editor and combos that put work off with it.
#include <QAbstractItemView>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "attributes/DocEdit.h"
#include "attributes/style_combos.h"
#include "fixture.h"
#include "platform/richtext/document.h"
#include "widgets/deferred_work.h"

TEST(DeferredWork, RunsOnceAtTheFirstShowOfItsWindow) {
    QWidget window;
    auto* inner = new QWidget(&window);
    int runs = 0;
    when_first_shown(inner, [&] { ++runs; });
    inner->show();  // its window is still hidden
    EXPECT_EQ(runs, 0);
    window.show();
    EXPECT_EQ(runs, 1);
    window.hide();
    window.show();
    EXPECT_EQ(runs, 1);

    when_first_shown(inner, [&] { ++runs; });  // visible already: at once
    EXPECT_EQ(runs, 2);
}

TEST(DeferredWork, AnEarlierNeedRunsItOnceAndAWindowGoneNever) {
    int runs = 0;
    {
        QWidget window;
        deferred_work* work = (new deferred_work(&window, [&] { ++runs; }))->when_shown(&window);
        EXPECT_FALSE(work->done());
        work->run();
        work->run();
        EXPECT_TRUE(work->done());
        window.show();
    }
    EXPECT_EQ(runs, 1);

    auto window = std::make_unique<QWidget>();
    auto* child = new QWidget(window.get());
    QPointer<deferred_work> work = (new deferred_work(child, [&] { ++runs; }))->when_shown(window.get());
    delete child;  // the owner goes, and the work with it
    EXPECT_TRUE(work.isNull());
    window->show();
    EXPECT_EQ(runs, 1);
}

// The lists of the colour and style combos are made as the combos are first
// shown, drawing their own rows.
TEST(StyleCombos, ListsAreMadeAsTheCombosAreFirstShown) {
    QWidget window;
    auto* colours = new colour_combo(&window);
    colours->set_colour_items({QStringLiteral(u"红"), QStringLiteral(u"绿")}, nullptr);
    auto* styles = new border_style_combo(&window);
    styles->set_kind(borders::Kind::Single);
    for (QComboBox* combo : std::initializer_list<QComboBox*>{colours, styles})
        EXPECT_EQ(combo->findChild<QAbstractItemView*>(), nullptr) << combo->metaObject()->className();
    window.show();
    for (QComboBox* combo : std::initializer_list<QComboBox*>{colours, styles}) {
        ASSERT_NE(combo->findChild<QAbstractItemView*>(), nullptr) << combo->metaObject()->className();
        EXPECT_EQ(combo->view()->sizeHintForRow(0), 16) << combo->metaObject()->className();
    }
}

using DeferredEditor = PanelTest;

// Made hidden at start, the editor sets its document up (宋体 12, no margin,
// red "Normal text") as it is first shown.
TEST_F(DeferredEditor, TheDocumentIsSetUpAsTheEditorIsFirstShown) {
    auto shown = std::make_unique<TForm7>();
    shown->set_modal_loop(false);
    auto* box = shown->findChild<QTextEdit*>("rve1");
    ASSERT_NE(box, nullptr);
    QTextDocument reference;
    richtext::setupDocument(&reference);
    EXPECT_NE(box->document()->defaultFont(), reference.defaultFont());
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    EXPECT_EQ(box->document()->defaultFont(), reference.defaultFont());
    EXPECT_EQ(box->document()->documentMargin(), 0);
    EXPECT_EQ(box->currentCharFormat().foreground(), richtext::normalTextFormat().foreground());
    EXPECT_FALSE(shown->doc_changed());  // setting up is no edit
}
