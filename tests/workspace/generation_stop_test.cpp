// A long preview stopped through the real progress window: its 停止 button,
// Escape and its close box end the run at the next frame, nothing of the
// program is left to be shown, and the operator is told. Meanwhile the other
// windows take no input; a stop signal ends the run and then the program,
// with its shutdown save.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <csignal>
#include <functional>

#include "controls.h"
#include "fixture.h"
#include "model/Struct.h"
#include "model/list_ops.h"
#include "test_support.h"
#include "workspace/mainform.h"
#include "workspace/player_process.h"
#include "workspace/stop_signals.h"
#include "workspace/warn.h"

using testsupport::control;

namespace {

constexpr int kFrames = 300;
constexpr int kWaitMs = 15000;
const QString kStopped = QStringLiteral(u"已停止生成节目文件。");

class GenerationStopTest : public PlayerWorkspaceTest {
protected:
    void SetUp() override {
        PlayerWorkspaceTest::SetUp();
        // One program whose image/text region shows a GIF of 300 frames: a
        // page and a pump each.
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
        ASSERT_TRUE(testsupport::writeFile(folder() + "long.gif", testsupport::growing_gif(20, kFrames)));
        ASSERT_TRUE(add_file(current_screen(), folder() + "long.gif"));
        notifier_.messages.clear();
    }
    QProgressBar* frames() const { return control<QProgressBar>(Form6, "sg_single"); }
    int programs() const { return current_screen()->play_list->program_count; }
    QWidget* tool_button(const char* action) const {
        return control<QToolBar>(Form1, "tlb_main")->widgetForAction(Form1->item(QString::fromLatin1(action)));
    }
    // Triggers `command`; while its run writes frame 5 or later, `act` runs
    // once, from inside the run's own pumping. The frame then shown.
    int act_during_run(const char* command, const std::function<void()>& act) {
        int at = -1;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (at >= 0 || !Form6->isVisible() || frames()->maximum() != kFrames || frames()->value() < 5) return;
            at = frames()->value();
            act();
        });
        watch.start();
        Form1->item(QString::fromLatin1(command))->trigger();
        return at;
    }
};

}  // namespace

TEST_F(GenerationStopTest, StopEscapeAndTheCloseBoxEndAPreviewAtTheNextFrame) {
    const struct {
        const char* how;
        std::function<void()> stop;
    } cases[] = {
        {"停止", [] { QTest::mouseClick(control<QPushButton>(Form6, "btn_stop"), Qt::LeftButton); }},
        {"Escape",
         [] {
             QWidget* focus = Form6->focusWidget();
             QTest::keyClick(focus ? focus : static_cast<QWidget*>(Form6), Qt::Key_Escape);
         }},
        {"close box",
         [] {
             QCloseEvent close;  // as the window system sends it to the window
             QCoreApplication::sendEvent(Form6->windowHandle(), &close);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        notifier_.messages.clear();
        ASSERT_TRUE(testsupport::writeFile(folder() + "tmp/prg1/prg1.prg", "an earlier run"));
        const int at = act_during_run("btn_preview", c.stop);
        ASSERT_GE(at, 5);
        EXPECT_LT(at, kFrames);
        // Ended at the frame where it was asked: no frame written after it.
        EXPECT_EQ(frames()->value(), at);
        EXPECT_EQ(notifier_.messages, QStringList{kStopped});
        EXPECT_FALSE(Form6->isVisible());
        EXPECT_EQ(Form1->player(), nullptr);
        // Nothing of the program stays to be taken for a finished one.
        EXPECT_FALSE(QFileInfo::exists(folder() + "tmp/prg1/prg1.prg"));
        EXPECT_FALSE(QFileInfo::exists(folder() + "tmp/prg1/pnl1.pnl"));
    }
    // The next run is not stopped: the program plays.
    notifier_.messages.clear();
    Form1->item("btn_preview")->trigger();
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('\n').toStdString();
    EXPECT_EQ(frames()->value(), kFrames);
    ASSERT_NE(Form1->player(), nullptr);
    EXPECT_TRUE(QFileInfo(folder() + "tmp/prg1/prg1.prg").size() > 0);
}

// A click on the main window's tool bar or a key in its tree while the run
// pumps does nothing, then or later; once the run is over they act again.
TEST_F(GenerationStopTest, OnlyTheProgressWindowTakesInputDuringARun) {
    const int before = programs();
    act_during_run("btn_preview", [&] {
        QTest::mouseClick(tool_button("btn_program"), Qt::LeftButton);
        QTest::keyClick(Form1, Qt::Key_Delete);
        QTest::mouseClick(control<QPushButton>(Form6, "btn_stop"), Qt::LeftButton);
    });
    pump();
    EXPECT_EQ(programs(), before);
    EXPECT_EQ(notifier_.messages, QStringList{kStopped});
    QTest::mouseClick(tool_button("btn_program"), Qt::LeftButton);
    EXPECT_EQ(programs(), before + 1);
}

// A stop signal while a preview is written: the run ends at its next frame,
// no box waits for anyone, and the main window closes with the shutdown
// save once the run is over.
TEST_F(GenerationStopTest, AStopSignalEndsTheRunThenTheProgramWithItsSave) {
    ASSERT_TRUE(close_window_on_stop_signals(Form1));
    QFile::remove(folder() + "prj/led_0.led");
    const int at = act_during_run("btn_preview", [] { ::raise(SIGTERM); });
    ASSERT_GE(at, 5);
    EXPECT_LT(frames()->value(), kFrames);
    EXPECT_TRUE(Form1->isVisible());  // not closed in the middle of the run
    QElapsedTimer t;
    t.start();
    while (Form1->isVisible() && t.elapsed() < kWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());
    EXPECT_EQ(Form1->player(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder() + "tmp/prg1/prg1.prg"));
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('\n').toStdString();
}
