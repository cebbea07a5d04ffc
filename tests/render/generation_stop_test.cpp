// A run asked to stop ends at the boundary where it was asked (between
// programs, regions, pages, frames, characters): nothing more is written or
// reported, the program it was writing is left out whole, nothing is said.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "render/generation.h"
#include "render/generation_progress.h"
#include "render_fixture.h"
#include "test_support.h"

using namespace rtest;

namespace {

// Records every report; asks the run to stop from its pump number `stop_at`
// on (counted from 1; 0 never).
struct StoppingProgress : GenerationProgress {
    explicit StoppingProgress(int stop_at) : stop_at(stop_at) {}
    void set_program(int position, int maximum, const QString& name) override {
        program = position;
        steps << QString("program %1/%2 %3").arg(position).arg(maximum).arg(name);
    }
    void set_item_label(const QString& text) override { steps << "item " + text; }
    void set_item_gauge(int maximum, int position) override {
        steps << QString("gauge %1/%2").arg(position).arg(maximum);
    }
    void pump() override {
        ++pumps;
        steps << QString("pump in program %1").arg(program);
    }
    bool stop_requested() const override { return stop_at > 0 && pumps >= stop_at; }

    int stop_at;
    int pumps = 0;
    int program = 0;
    QStringList steps;
};

class GenerationStopTest : public PlayFileTest {
protected:
    void TearDown() override {
        set_generation_progress(nullptr);
        PlayFileTest::TearDown();
    }
    // Two programs: a GIF of three frames and a subtitle of two characters,
    // then one GIF again.
    void build(HandScreen& s) {
        ASSERT_TRUE(QFile::copy(testsupport::fixture("picture/three_frames.gif"), path("anim.gif")));
        ASSERT_TRUE(testsupport::writeFile(path("two.txt"), "ab"));
        program_struct* p1 = s.program("P1");
        s.file(s.region(p1, "pic", REGION_IMAGE_TEXT, 0, 0, 32, 16), path("anim.gif"));
        s.file(s.region(p1, "sub", REGION_SUBTITLE, 32, 0, 32, 16), path("two.txt"));
        s.file(s.region(s.program("P2"), "pic2", REGION_IMAGE_TEXT, 0, 0, 64, 32), path("anim.gif"));
    }
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

}  // namespace

TEST_F(GenerationStopTest, SendStopsAtEveryBoundaryAndLeavesTheProgramOut) {
    HandScreen s(64, 32, 0);
    build(s);
    StoppingProgress whole(0);
    set_generation_progress(&whole);
    ASSERT_TRUE(render::write_screen_bundles(s.screen, nullptr));
    ASSERT_TRUE(notifier.messages.empty());
    // Program 1, its two regions, three frames, two characters; program 2,
    // its region, three frames.
    ASSERT_EQ(whole.pumps, 1 + 2 + 3 + 2 + 1 + 1 + 3);

    for (int stop_at = 1; stop_at <= whole.pumps; ++stop_at) {
        SCOPED_TRACE(stop_at);
        QDir(path("tmp")).removeRecursively();
        StoppingProgress progress(stop_at);
        set_generation_progress(&progress);
        QList<render::bundle_row> rows;
        EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
        EXPECT_TRUE(notifier.messages.empty());
        // Nothing after the pump where it was asked.
        QStringList expected;
        for (int i = 0, pumps = 0; i < whole.steps.size() && pumps < stop_at; ++i) {
            expected << whole.steps[i];
            if (whole.steps[i].startsWith("pump")) ++pumps;
        }
        EXPECT_EQ(progress.steps, expected);
        // The program being written is left out whole; the one before is done.
        const int k = progress.program;
        EXPECT_TRUE(filesIn(path(QString("tmp/prg%1").arg(k))).isEmpty());
        EXPECT_EQ(rows.size(), k - 1);
        if (k == 2) {
            EXPECT_EQ(filesIn(path("tmp/prg1")), QStringList({"pnl1.pnl", "pnl2.pnl", "prg1.prg", "prg1.prz"}));
        }
    }
}

TEST_F(GenerationStopTest, APreviewStoppedWritesNoPlayFile) {
    HandScreen s(64, 32, 0);
    build(s);
    s.list.current_program_index = 0;
    for (int stop_at : {1, 4, 8}) {  // at the first program, in the frames, at the last character
        SCOPED_TRACE(stop_at);
        QDir(path("tmp")).removeRecursively();
        StoppingProgress progress(stop_at);
        set_generation_progress(&progress);
        QString play_file = "stale";
        EXPECT_FALSE(render::write_current_program(s.screen, &play_file));
        EXPECT_TRUE(play_file.isEmpty());
        EXPECT_TRUE(notifier.messages.empty());
        EXPECT_TRUE(filesIn(path("tmp/prg1")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("tmp/prg2")));
    }
}

// A picture whose reader does not answer: the run pumps while it waits, and
// 停止 ends it there, the reader with it.
TEST_F(GenerationStopTest, StopEndsARunInsideAPictureThatIsStillBeingRead) {
    HandScreen s(64, 32, 0);
    ASSERT_TRUE(testsupport::writeFile(path("slow.png"), "whatever"));
    s.file(s.region(s.program("P1"), "pic", REGION_IMAGE_TEXT, 0, 0, 32, 16), path("slow.png"));
    const QString reader = testsupport::writeScript(path("slow_reader"), "exec sleep 60");
    qputenv("LED_PICTURE_READER", reader.toLocal8Bit());
    // 停止 is pressed while the reader works.
    struct WaitingProgress : StoppingProgress {
        WaitingProgress() : StoppingProgress(0) {}
        void keep_live() override { ++waits; }
        bool stop_requested() const override { return waits > 0; }
        int waits = 0;
    } progress;
    set_generation_progress(&progress);
    QList<render::bundle_row> rows;
    EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
    qunsetenv("LED_PICTURE_READER");
    EXPECT_EQ(progress.waits, 1);
    EXPECT_EQ(progress.pumps, 2);  // the program and the region
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_TRUE(filesIn(path("tmp/prg1")).isEmpty());
}
