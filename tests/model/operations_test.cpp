// Adding and deleting programs, regions and files: limits, messages, names,
// the index rules and the list discipline.
#include <QRandomGenerator>
#include <functional>

#include "model_fixture.h"
#include "platform/codepage.h"
#include "test_support.h"

namespace {
// Expected colours of log lines: RED marks every refusal below, BLUE marks the notice logged when
// a program is added after the current one.
const plat::WinColor RED = 0x0000FF;
const plat::WinColor BLUE = 0xFF0000;

// Walks exactly program_count nodes from first_program along next instead of stopping at a null,
// because the lists are rings where a lone node links to itself; the result is only right while
// program_count matches the ring.
QStringList programNames(screen_struct* s) {
    QStringList names;
    program_struct* p = s->play_list->first_program;
    for (int i = 0; i < s->play_list->program_count; ++i, p = p->next) names << p->Program_Name.str();
    return names;
}

// Same count-bounded walk as programNames, over the current region's files, collecting each stored
// path in list order.
QStringList filePaths(window_struct* w) {
    QStringList paths;
    file_struct* f = w->first_file;
    for (int i = 0; i < w->file_count; ++i, f = f->next) paths << f->path.str();
    return paths;
}
}  // namespace

// ---------------------------------------------------------------------------
// Refusals

struct RefusalCase {
    // Used as the suffix of the generated test name by the lambda passed to
    // INSTANTIATE_TEST_SUITE_P, so it must stay a valid identifier and be unique across the cases.
    const char* name;
    // Builds the state in which the operation must be refused; it runs before the log is cleared,
    // so its own log lines do not count.
    std::function<void(screen_struct*)> prepare;
    // The operation under test, wrapped so every case has the same signature; it must return false
    // for a refusal.
    std::function<bool(screen_struct*)> operation;
    // The exact red text expected as the single log line.
    const char16_t* message;
};

class Refusals : public ModelTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each case must return false, log exactly one red line with its message, open no message box and
// leave the counts, the next program number and the current pointers as they were.
TEST_P(Refusals, LogRedAndChangeNothing) {
    const RefusalCase& c = GetParam();
    screen_struct* s = screen();
    c.prepare(s);
    // Clearing here matters: fullPrograms adds 12 programs and so logs 11 blue notices, which
    // would otherwise break the single-line check below.
    log.lines.clear();
    const play_list_struct* pl = s->play_list;
    // Snapshots use -1 when the list, program or region is absent; those values are only compared
    // inside the matching null checks below, so they never meet a real count.
    const int programs = pl ? pl->program_count : -1;
    const int next = pl ? pl->next_program_number : -1;
    const program_struct* p = pl ? pl->current_program : nullptr;
    const int regions = p ? p->region_count : -1;
    const int files = p && p->current_region ? p->current_region->file_count : -1;

    EXPECT_FALSE(c.operation(s));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0], (LogLine{RED, QString::fromUtf16(c.message)}));
    // Refusals go to the log only; the region limit, by contrast, reports through a message box
    // (see RegionLimit).
    EXPECT_TRUE(notifier.boxes.isEmpty());
    // The noScreenList cases leave no list at all, so only the return value and the log can be
    // checked for them.
    if (pl) {
        EXPECT_EQ(pl->program_count, programs);
        EXPECT_EQ(pl->next_program_number, next);
        EXPECT_EQ(pl->current_program, p);
        if (p) {
            EXPECT_EQ(p->region_count, regions);
        }
        if (p && p->current_region) {
            EXPECT_EQ(p->current_region->file_count, files);
        }
    }
}

namespace {
void noScreenList(screen_struct* s) {
    delete s->play_list;
    s->play_list = nullptr;
}
void nothing(screen_struct*) {}
// ASSERT_* inside these void helpers only returns from the helper, so a failed setup is reported
// and the test body then still runs.
void oneProgram(screen_struct* s) { ASSERT_TRUE(add_program(s)); }
void oneRegion(screen_struct* s) {
    oneProgram(s);
    ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
}
// Twelve programs reach the default program limit, as ProgramLimitDoesNotAdvanceTheNumber shows by
// refusing the 13th until max_programs is raised.
void fullPrograms(screen_struct* s) {
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(add_program(s));
}
// Lowering max_files to 2 and adding two files fills the region, so the third add (addFile's
// "/c.txt") is refused.
void fullFiles(screen_struct* s) {
    oneRegion(s);
    s->max_files = 2;
    ASSERT_TRUE(add_file(s, "/a.txt"));
    ASSERT_TRUE(add_file(s, "/b.txt"));
}
// These wrappers fix the extra arguments so every operation fits
// std::function<bool(screen_struct*)>; addWindow uses a time region, which holds no files.
bool addProgram(screen_struct* s) { return add_program(s); }
bool deleteProgram(screen_struct* s) { return delete_program(s); }
bool deleteWindow(screen_struct* s) { return delete_window(s); }
bool addFile(screen_struct* s) { return add_file(s, "/c.txt"); }
bool deleteFile(screen_struct* s) { return delete_file(s); }
bool addWindow(screen_struct* s) { return add_window(s, REGION_TIME); }
}  // namespace

// The cases also pin the order of the checks: a missing list is reported before a missing program,
// a missing program before a missing region, and delete_window with no program reports no region
// to delete rather than asking for a program.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(RefusalCase{"add_program_no_list", noScreenList, addProgram, u"请先创建显示屏!"},
                      RefusalCase{"delete_program_no_list", noScreenList, deleteProgram, u"请先创建显示屏!"},
                      RefusalCase{"delete_window_no_list", noScreenList, deleteWindow, u"请先创建显示屏!"},
                      RefusalCase{"add_file_no_list", noScreenList, addFile, u"请先创建显示屏!"},
                      RefusalCase{"delete_file_no_list", noScreenList, deleteFile, u"请先创建显示屏!"},
                      RefusalCase{"add_window_no_list", noScreenList, addWindow, u"请先创建显示屏!"},
                      RefusalCase{"add_file_no_program", nothing, addFile, u"请先创建节目!"},
                      RefusalCase{"delete_file_no_program", nothing, deleteFile, u"请先创建节目!"},
                      RefusalCase{"add_window_no_program", nothing, addWindow, u"请先创建节目!"},
                      RefusalCase{"add_file_no_region", oneProgram, addFile, u"请先创建窗口!"},
                      RefusalCase{"delete_file_no_region", oneProgram, deleteFile, u"请先创建窗口!"},
                      RefusalCase{"program_limit", fullPrograms, addProgram, u"节目数量已满!"},
                      RefusalCase{"file_limit", fullFiles, addFile, u"文件数已满!"},
                      RefusalCase{"no_program_to_delete", nothing, deleteProgram, u"无节目可删!"},
                      RefusalCase{"no_region_to_delete", oneProgram, deleteWindow, u"无窗口可删!"},
                      RefusalCase{"no_region_no_program", nothing, deleteWindow, u"无窗口可删!"},
                      RefusalCase{"no_file_to_delete", oneRegion, deleteFile, u"无文件可删!"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Programs

TEST_F(ModelTest, ProgramNamesAndNotices) {
    // The first program is added silently; from the second on, each add logs a blue notice that it
    // was inserted after the current program.
    screen_struct* s = screen();
    ASSERT_TRUE(add_program(s));
    EXPECT_TRUE(log.lines.isEmpty());  // the first program logs nothing
    ASSERT_TRUE(add_program(s));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0], (LogLine{BLUE, QStringLiteral(u"在当前节目后添加新节目!")}));
    EXPECT_EQ(programNames(s), (QStringList{"Program-1", "Program-2"}));
    // The new program's owner points back at the play list, the link the mixed-sequence test
    // checks for every program.
    EXPECT_EQ(program()->owner, s->play_list);

    // Numbers are never reused after a delete.
    ASSERT_TRUE(delete_program(s));  // Program-2 (last) goes, Program-1 current at 0
    EXPECT_EQ(s->play_list->current_program_index, 0);
    ASSERT_TRUE(add_program(s));
    EXPECT_EQ(programNames(s), (QStringList{"Program-1", "Program-3"}));
    // Three numbers (1, 2, 3) have been handed out, so the next is 4; deleting Program-2 did not
    // give its number back.
    EXPECT_EQ(s->play_list->next_program_number, 4);
}

// New project: every program goes (from any current one), numbering starts
// again and the project path is emptied; nothing is logged.
TEST_F(ModelTest, ClearProjectEmptiesTheScreen) {
    // The program with a region and a middle current program (index 1) show that clearing works
    // from any state, not only from the first program.
    screen_struct* s = screen();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_program(s));
    ASSERT_TRUE(add_window(s, REGION_TIME));
    ASSERT_TRUE(select_program(s->play_list, 1));
    s->play_list->card.Prj_File = "/p.led";
    // Cleared so that the notices from the three adds do not hide a line logged by clear_project
    // itself.
    log.lines.clear();
    clear_project(s);
    EXPECT_EQ(s->play_list->program_count, 0);
    EXPECT_EQ(s->play_list->first_program, nullptr);
    // An empty list has current index -1, the same rule as for empty region and file lists.
    EXPECT_EQ(s->play_list->current_program_index, -1);
    EXPECT_TRUE(s->play_list->card.Prj_File.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
    // After a clear, numbering restarts at 1 rather than continuing at 4.
    ASSERT_TRUE(add_program(s));
    EXPECT_EQ(programNames(s), QStringList{"Program-1"});
}

// The refused 13th add leaves next_program_number at 13, so once max_programs is raised the next
// name is Program-13 and not Program-14.
TEST_F(ModelTest, ProgramLimitDoesNotAdvanceTheNumber) {
    screen_struct* s = screen();
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(add_program(s));
    EXPECT_EQ(program()->Program_Name.str(), "Program-12");
    EXPECT_FALSE(add_program(s));
    EXPECT_EQ(s->play_list->next_program_number, 13);
    s->max_programs = 13;
    ASSERT_TRUE(add_program(s));
    EXPECT_EQ(program()->Program_Name.str(), "Program-13");
}

// The prefix is read from the button/Program key at each add; the first program keeps its default
// prefix and is not renamed when the key is set later.
TEST_F(ModelTest, ProgramPrefixFromTheLanguageFile) {
    useLanguage();
    screen_struct* s = screen();
    ASSERT_TRUE(add_program(s));  // key absent: its default
    language.set("button", "Program", QStringLiteral(u"节目"));
    ASSERT_TRUE(add_program(s));
    EXPECT_EQ(programNames(s), (QStringList{"Program-1", QStringLiteral(u"节目-2")}));
}

// Checks every field a new program starts with: no border, all four border actions 1 and speeds 0,
// name counters at 1, play settings and speech settings, an empty region list with index -1, and
// the schedule.
TEST_F(ModelTest, NewProgramDefaultsAndSchedule) {
    screen_struct* s = screen();
    ASSERT_TRUE(add_program(s));
    program_struct* p = program();
    EXPECT_EQ(p->Frame, 0);
    EXPECT_EQ(p->Frame_Width, 0);
    EXPECT_EQ(p->Frame_Color, 0);
    EXPECT_EQ(p->Frame_Style, 0);
    EXPECT_EQ(p->Frame_Mode, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->Frame_Action[i], 1);
        EXPECT_EQ(p->Frame_Speed[i], 0);
    }
    EXPECT_TRUE(p->Frame_Name.isEmpty());
    // Every region name counter starts at 1, the number the first region of its kind is given.
    for (int n : p->name_counters) EXPECT_EQ(n, 1);
    EXPECT_EQ(p->Play_Mode, 3);
    EXPECT_EQ(p->Play_Counts, 1);
    EXPECT_EQ(p->Play_Week, 255);
    EXPECT_EQ(p->Play_Time_Type, 0);
    EXPECT_EQ(p->tts.TTS_Enable, 0);
    EXPECT_TRUE(p->tts.TTS_Text.isEmpty());
    EXPECT_EQ(p->tts.TTS_Play_Counts, 1);
    EXPECT_EQ(p->tts.TTS_Restart, 0);
    EXPECT_EQ(p->region_count, 0);
    EXPECT_EQ(p->current_region_index, -1);
    EXPECT_EQ(p->first_region, nullptr);

    // The end date is one year after the start date with the same month and day.
    EXPECT_EQ(p->start_date.year, 2013);
    EXPECT_EQ(p->start_date.month, 12);
    EXPECT_EQ(p->start_date.day, 10);
    EXPECT_EQ(p->end_date.year, 2014);
    EXPECT_EQ(p->end_date.month, 12);
    EXPECT_EQ(p->end_date.day, 10);
    // Packing hour, minute and second into one value checks all three at once: the start is
    // midnight and the end the last second of the day.
    EXPECT_EQ(pack_three_bytes(p->start_time.hour, p->start_time.minute, p->start_time.second), 0u);
    EXPECT_EQ(pack_three_bytes(p->end_time.hour, p->end_time.minute, p->end_time.second), pack_three_bytes(23, 59, 59));
}

// With the clock on a leap day the end year goes up by one while month and day are copied as they
// stand, so day 29 of month 2 is kept even in a year without it.
TEST_F(ModelTest, EndDateKeepsMonthAndDayOnALeapDay) {
    services().now = [] { return QDateTime(QDate(2024, 2, 29), QTime(23, 0)); };
    ASSERT_TRUE(add_program(screen()));
    EXPECT_EQ(program()->end_date.year, 2025);
    EXPECT_EQ(program()->end_date.month, 2);
    EXPECT_EQ(program()->end_date.day, 29);
}

// Deleting a program hides the panel of each of its regions, in list order (a then b), and frees
// its files along with them.
TEST_F(ModelTest, DeleteProgramFreesRegionsAndHidesTheirPanels) {
    screen_struct* s = screen();
    QStringList journal;
    RecordingPanel a(&journal, "a"), b(&journal, "b");
    ASSERT_TRUE(add_program(s));
    ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
    // The recording panel is attached to the current region so the delete's calls to it land in
    // the journal.
    region()->region_panel = &a;
    ASSERT_TRUE(add_file(s, "/x.txt"));
    ASSERT_TRUE(add_file(s, "/y.txt"));
    ASSERT_TRUE(add_window(s, REGION_TIME));
    region()->region_panel = &b;
    ASSERT_TRUE(delete_program(s));
    EXPECT_EQ(journal, (QStringList{"a:hide", "b:hide"}));
    EXPECT_EQ(s->play_list->program_count, 0);
    EXPECT_EQ(s->play_list->first_program, nullptr);
    EXPECT_EQ(s->play_list->current_program, nullptr);
    // A new program after emptying the list starts it again.
    ASSERT_TRUE(add_program(s));
    EXPECT_EQ(s->play_list->current_program_index, 0);
    // The re-added program forms a one-node list again: current index 0, count 1.
    EXPECT_TRUE(ListConsistent(s->play_list->first_program, s->play_list->current_program, 0, 1));
}

// ---------------------------------------------------------------------------
// Regions

TEST_F(ModelTest, DeleteWindowLeavesDesignModeThenHides) {
    // delete_window must take the panel out of design mode before hiding it; the journal checks
    // that order.
    screen_struct* s = screen();
    QStringList journal;
    RecordingPanel a(&journal, "a");
    ASSERT_TRUE(add_program(s));
    ASSERT_TRUE(add_window(s, REGION_SUBTITLE));
    region()->region_panel = &a;
    ASSERT_TRUE(add_file(s, "/s.rtf"));
    ASSERT_TRUE(delete_window(s));
    EXPECT_EQ(journal, (QStringList{"a:design-off", "a:hide"}));
    EXPECT_EQ(program()->region_count, 0);
    EXPECT_EQ(program()->first_region, nullptr);
    EXPECT_EQ(program()->current_region, nullptr);
}

// Only the deletion of the last remaining region resets name counters; the expected table shows
// the image/text (slot 0) and time (slot 1) counters back at 1 while the timer counter (slot 4)
// keeps its 2.
TEST_F(ModelTest, DeletingTheLastRegionResetsFourCounters) {
    screen_struct* s = screen();
    ASSERT_TRUE(add_program(s));
    // Raised so the adds below are not refused by the region limit.
    s->max_regions = 20;
    for (int t : {REGION_TIME, REGION_TIMER, REGION_IMAGE_TEXT}) ASSERT_TRUE(add_window(s, t));
    // Deleting a region while others remain resets nothing.
    ASSERT_TRUE(delete_window(s));
    ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
    // One region was deleted while two remained, and the image/text counter still gave 2, so that
    // delete reset nothing.
    EXPECT_EQ(region()->Panel_Name.str(), "Image/Txt-2");
    while (program()->region_count > 0) ASSERT_TRUE(delete_window(s));
    const int expected[11] = {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(program()->name_counters[i], expected[i]) << i;
    // Trace: the time counter was reset, so Time-1; the timer counter was left at 2, so Timer-2.
    ASSERT_TRUE(add_window(s, REGION_TIME));
    EXPECT_EQ(region()->Panel_Name.str(), "Time-1");
    ASSERT_TRUE(add_window(s, REGION_TIMER));
    EXPECT_EQ(region()->Panel_Name.str(), "Timer-2");
}

// ---------------------------------------------------------------------------
// Files

class FileListTest : public ModelTest {
protected:
    // The fixture's screen: one program with one image/text region holding /A, /B, /C; each add
    // makes the new file current, so after SetUp /C is current at index 2.
    screen_struct* s = nullptr;
    void SetUp() override {
        ModelTest::SetUp();
        s = screen();
        ASSERT_TRUE(add_program(s));
        ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
        for (const char* p : {"/A", "/B", "/C"}) ASSERT_TRUE(add_file(s, p));
    }
    window_struct* w() { return region(); }
    // Selects the file at index as current; an out-of-range index fails the assertion.
    void makeCurrent(int index) { ASSERT_TRUE(select_file(w(), index)); }
};

// With /B current (index 1), /D goes between /B and /C and becomes current at index 2; the count
// becomes 4.
TEST_F(FileListTest, InsertAfterTheCurrentFile) {
    makeCurrent(1);
    ASSERT_TRUE(add_file(s, "/D"));
    EXPECT_EQ(filePaths(w()), (QStringList{"/A", "/B", "/D", "/C"}));
    EXPECT_EQ(w()->current_file_index, 2);
    EXPECT_EQ(w()->current_file->path.str(), "/D");
    // first->next->next->next is /C in the new order A, B, D, C; its prev must be /D, which checks
    // the back links as well as the forward ones.
    EXPECT_EQ(w()->first_file->next->next->next->prev->path.str(), "/D");  // prev of C
    EXPECT_EQ(w()->file_count, 4);
    EXPECT_TRUE(ListConsistent(w()->first_file, w()->current_file, w()->current_file_index, w()->file_count));
}

// The defaults each new file starts with, read from the last one added in SetUp.
TEST_F(FileListTest, NewFileDefaults) {
    file_struct* f = w()->current_file;
    EXPECT_EQ(f->In_Action, 0);
    EXPECT_EQ(f->Algin, 1);
    EXPECT_EQ(f->In_Speed, 1);
    EXPECT_EQ(f->Rotate, 0);
    EXPECT_EQ(f->Stay, 5);
    EXPECT_EQ(f->Enter_Stay, 0);
    EXPECT_EQ(f->V_Align, 0);
}

// Deleting the current file: when it was the last one (index 2) the current wraps to the first
// file at index 0; otherwise the following file becomes current at the same index.
TEST_F(FileListTest, IndexRuleAfterDelete) {
    const struct {
        int current;
        const char* expectedCurrent;
        int expectedIndex;
        QStringList remaining;
    } cases[] = {
        {2, "/A", 0, {"/A", "/B"}},
        {1, "/C", 1, {"/A", "/C"}},
        {0, "/B", 0, {"/B", "/C"}},
    };
    for (const auto& c : cases) {
        while (w()->file_count > 0) ASSERT_TRUE(delete_file(s));
        for (const char* p : {"/A", "/B", "/C"}) ASSERT_TRUE(add_file(s, p));
        makeCurrent(c.current);
        ASSERT_TRUE(delete_file(s));
        EXPECT_EQ(w()->current_file->path.str(), c.expectedCurrent) << c.current;
        EXPECT_EQ(w()->current_file_index, c.expectedIndex) << c.current;
        EXPECT_EQ(filePaths(w()), c.remaining);
        // Deleting the first file (case 0) must also move first_file to /B.
        EXPECT_EQ(w()->first_file->path.str(), c.remaining.first());
        EXPECT_TRUE(ListConsistent(w()->first_file, w()->current_file, w()->current_file_index, w()->file_count));
    }
}

// Removing the last file nulls both first_file and current_file; the next add then starts a
// one-node list at index 0.
TEST_F(FileListTest, DeletingTheOnlyFileEmptiesTheList) {
    while (w()->file_count > 1) ASSERT_TRUE(delete_file(s));
    ASSERT_TRUE(delete_file(s));
    EXPECT_EQ(w()->file_count, 0);
    EXPECT_EQ(w()->first_file, nullptr);
    EXPECT_EQ(w()->current_file, nullptr);
    ASSERT_TRUE(add_file(s, "/E"));
    EXPECT_EQ(w()->current_file_index, 0);
    EXPECT_TRUE(ListConsistent(w()->first_file, w()->current_file, 0, 1));
}

// The stored raw bytes are compared with a fixed byte string in the system code page, and str()
// must convert them back to the same text.
TEST_F(FileListTest, PathIsStoredInTheSystemCodePage) {
    ASSERT_TRUE(add_file(s, QStringLiteral(u"/tmp/中文.txt")));
    EXPECT_EQ(w()->current_file->path.raw(), testsupport::hex("2F 74 6D 70 2F D6 D0 CE C4 2E 74 78 74"));
    EXPECT_EQ(w()->current_file->path.str(), QStringLiteral(u"/tmp/中文.txt"));
}

// Two refusals in one test: a path one byte too long and a path with an unconvertible character;
// neither is added and each logs its own red line, in that order.
TEST_F(FileListTest, PathsThatCannotBeStoredAreRefused) {
    log.lines.clear();
    const int before = w()->file_count;
    // 199 bytes fit with the terminator, 200 do not.
    ASSERT_TRUE(add_file(s, "/" + QString(198, 'x')));
    // The 199-character ASCII path takes 199 bytes, so length() reports 199.
    EXPECT_EQ(w()->current_file->path.length(), 199u);
    EXPECT_FALSE(add_file(s, "/" + QString(199, 'x')));
    // A character the system code page cannot hold.
    EXPECT_FALSE(add_file(s, QStringLiteral(u"/tmp/\U0001F600.txt")));
    // Only the first of the three adds succeeded.
    EXPECT_EQ(w()->file_count, before + 1);
    EXPECT_EQ(log.lines, (QVector<LogLine>{{RED, QStringLiteral(u"文件路径过长!")},
                                           {RED, QStringLiteral(u"文件路径含有无法识别的字符!")}}));
}

// ---------------------------------------------------------------------------
// Mixed sequences keep every list consistent.

TEST_F(ModelTest, MixedSequencesKeepTheListsConsistent) {
    // A seeded generator makes the 3000-step run repeat exactly, so a failing step number can be
    // replayed.
    screen_struct* s = screen();
    // Regions and files are capped at 6 so the limit refusals are also met during the run.
    s->max_regions = 6;
    s->max_files = 6;
    QRandomGenerator rng(20131210);
    for (int step = 0; step < 3000; ++step) {
        // Eight outcomes: 0 adds a program, 1 deletes one a third of the time, 2 adds an
        // image/text region, 3 deletes a region, 4 and 5 add a file (so file adds are twice as
        // likely), 6 deletes a file and 7 only reselects.
        const int op = int(rng.bounded(8));
        play_list_struct* pl = s->play_list;
        // Read fresh each step, because the previous step may have deleted or changed the current
        // program.
        program_struct* p = pl->current_program;
        // Occasionally select another item, as the tree does.
        if (op == 7 && pl->program_count > 0) {
            ASSERT_TRUE(select_program(pl, int(rng.bounded(pl->program_count))));
            program_struct* q = pl->current_program;
            if (q->region_count > 0) {
                ASSERT_TRUE(select_region(q, int(rng.bounded(q->region_count))));
            }
            // p follows the new selection; op 7 then falls to the default branch and does nothing
            // more.
            p = q;
        }
        switch (op) {
        case 0:
            // Return values are ignored: refusals are expected here, and only the lists'
            // consistency is checked.
            add_program(s);
            break;
        case 1:
            if (rng.bounded(3) == 0) delete_program(s);
            break;
        case 2:
            add_window(s, REGION_IMAGE_TEXT);
            break;
        case 3:
            if (p) delete_window(s);
            break;
        case 4:
        case 5:
            // Files are only added to image/text regions, matching how the fixtures in this file
            // hold files.
            if (p && p->current_region && p->current_region->type == REGION_IMAGE_TEXT)
                add_file(s, QStringLiteral("/f%1").arg(step));
            break;
        case 6:
            if (p && p->current_region) delete_file(s);
            break;
        default:
            break;
        }
        // After every step the program ring, then each program's region ring and each region's
        // file ring, must agree with their first, current, index and count fields, and each owner
        // must point back at its parent.
        ASSERT_TRUE(
            ListConsistent(pl->first_program, pl->current_program, pl->current_program_index, pl->program_count))
            << "step " << step;
        program_struct* q = pl->first_program;
        // Walk bounded by the count, as in programNames, since the lists are rings.
        for (int i = 0; i < pl->program_count; ++i, q = q->next) {
            ASSERT_EQ(q->owner, pl);
            ASSERT_TRUE(ListConsistent(q->first_region, q->current_region, q->current_region_index, q->region_count))
                << "step " << step;
            window_struct* w = q->first_region;
            for (int r = 0; r < q->region_count; ++r, w = w->next) {
                ASSERT_EQ(w->owner, q);
                ASSERT_TRUE(ListConsistent(w->first_file, w->current_file, w->current_file_index, w->file_count))
                    << "step " << step;
            }
        }
    }
}

// Indexes -1, 3 (one past the end) and 100 are all refused, leaving /C current at index 2.
TEST_F(FileListTest, SelectingOutOfRangeChangesNothing) {
    file_struct* before = w()->current_file;
    for (int index : {-1, 3, 100}) {
        EXPECT_FALSE(select_file(w(), index));
        EXPECT_EQ(w()->current_file, before);
        EXPECT_EQ(w()->current_file_index, 2);
    }
    // There is only one program and one region, so index 1 is out of range for both while region 0
    // can be selected.
    EXPECT_FALSE(select_program(s->play_list, 1));
    EXPECT_FALSE(select_region(program(), 1));
    EXPECT_TRUE(select_region(program(), 0));
    // list_item_at returns the node at the given position counted from the first; index 1 is /B.
    EXPECT_EQ(list_item_at(w()->first_file, w()->file_count, 1)->path.str(), "/B");
}
