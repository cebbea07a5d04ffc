// The main window restored from maximised fits the screen's available area
// with its frame: its design size where that fits, else what the area holds.
#include <QScreen>
#include <QTest>

#include "fixture.h"
#include "workspace/mainform.h"
#include "workspace/window_fit.h"

namespace {

struct fit_case {
    const char* what;
    QSize design;
    QRect available;
    QMargins frame;
    QRect client;
};

TEST(WindowFit, TheDesignSizeWhereItFitsElseTheAreaCentred) {
    const QSize design(1239, 795);
    const QMargins frame(4, 28, 4, 4);
    const fit_case cases[] = {
        {"large screen", design, QRect(0, 0, 1600, 1000), frame, QRect(180, 114, 1239, 795)},
        {"area below a top panel", design, QRect(0, 30, 1600, 970), frame, QRect(180, 129, 1239, 795)},
        {"second screen to the right", design, QRect(1600, 0, 1600, 1000), frame, QRect(1780, 114, 1239, 795)},
        {"exactly the design with its frame", design, QRect(0, 0, 1247, 827), frame, QRect(4, 28, 1239, 795)},
        {"too low", design, QRect(0, 0, 1600, 768), frame, QRect(180, 28, 1239, 736)},
        {"too narrow and low", design, QRect(0, 0, 1024, 600), frame, QRect(4, 28, 1016, 568)},
        {"no frame known", design, QRect(0, 0, 1024, 600), QMargins(), QRect(0, 0, 1024, 600)},
        {"smaller than the frame: the title stays on the screen", design, QRect(10, 20, 6, 20), frame,
         QRect(14, 48, 1, 1)},
    };
    for (const fit_case& c : cases) {
        const QRect got = fitted_client_rect(c.design, c.available, c.frame);
        EXPECT_EQ(got, c.client) << c.what;
        if (c.available.width() > c.frame.left() + c.frame.right() &&
            c.available.height() > c.frame.top() + c.frame.bottom()) {
            EXPECT_TRUE(c.available.contains(got.marginsAdded(c.frame))) << c.what;
        }
    }
}

class MainWindowRestore : public RunningWorkspaceTest {};

// Maximised at start, restored, maximised and restored again; and restored
// to a size the screen no longer holds (the area shrank, the window manager
// kept the old size): each time the window ends where it fits, its frame
// inside the available area.
TEST_F(MainWindowRestore, ARestoredWindowLiesWithinTheAvailableArea) {
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->isMaximized(); }, 10000));
    const QRect available = Form1->screen()->availableGeometry();
    const QRect maximised = Form1->geometry();
    const QRect f = Form1->frameGeometry();
    const QMargins frame(maximised.left() - f.left(), maximised.top() - f.top(), f.right() - maximised.right(),
                         f.bottom() - maximised.bottom());
    const QRect fitted = fitted_client_rect(QSize(1239, 795), available, frame);
    ASSERT_NE(fitted, maximised);
    const auto placed = [](const QRect& where) {
        return QTest::qWaitFor([&] { return Form1->geometry() == where; }, 10000);
    };
    const struct {
        const char* what;
        QRect normal_before;  // empty: as it is
    } cases[] = {
        {"first restore", {}},
        {"second restore", {}},
        {"restored to more than the area", available.adjusted(-40, -40, 40, 40)},
    };
    for (const auto& c : cases) {
        if (!c.normal_before.isEmpty()) {
            Form1->setGeometry(c.normal_before);
            ASSERT_TRUE(placed(c.normal_before)) << c.what;
        }
        if (!Form1->isMaximized()) {
            Form1->showMaximized();
            ASSERT_TRUE(placed(maximised)) << c.what;
        }
        Form1->showNormal();
        EXPECT_TRUE(placed(fitted)) << c.what << ": " << Form1->geometry().width() << "x" << Form1->geometry().height();
        EXPECT_TRUE(available.contains(Form1->frameGeometry())) << c.what;
        EXPECT_FALSE(Form1->isMaximized()) << c.what;
    }
}

}  // namespace
