// The splitter right of the screen tree, dragged with the mouse: a tree
// left narrower than 185 pixels goes back to 185 when the button is let go.
#include <QDockWidget>
#include <QTest>

#include "controls.h"
#include "fixture.h"
#include "workspace/mainform.h"

using testsupport::control;

TEST_F(RunningWorkspaceTest, TheTreeIsNeverLeftNarrowerThan185Pixels) {
    auto* tree = control<QDockWidget>(Form1, "pnl_left");
    ASSERT_TRUE(Form1->first_shown());
    // Docked at its own width, 167: below the limit until a drag moves it.
    const int docked = tree->width();
    ASSERT_LT(docked, 185);
    // A click on the splitter moves nothing and puts nothing back.
    const QPoint edge(tree->geometry().right() + 2, tree->geometry().center().y());
    QTest::mouseClick(Form1, Qt::LeftButton, {}, edge);
    EXPECT_EQ(tree->width(), docked);

    const struct {
        int dx;
        int width;  // once let go
    } drags[] = {
        {80, docked + 80}, {-30, docked + 50}, {-100, 185},  // let go at docked - 50
        {-20, 185},        {40, 225},
    };
    for (const auto& d : drags) {
        ASSERT_TRUE(drag_tree_edge(d.dx)) << d.dx;
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->width() == d.width; }, 10000))
            << d.dx << ": " << tree->width() << " instead of " << d.width;
    }
}
