// The main window's editing commands run through their menu items and tool
// buttons: the region kinds, a region on the bare screen, the 33rd region,
// delete and its neighbour, the tree's pop-up, the multi-function access
// code, the file commands that keep the current project (and write nothing
// of one without edits), and the file dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "controls.h"
#include "fixture.h"
#include "model/Struct.h"
#include "model/projectfile/project_disk.h"
#include "model/projectfile/project_file.h"
#include "model_doubles.h"
#include "platform/file_identity.h"
#include "test_support.h"
#include "workspace/ScrollBoxEx.h"
#include "workspace/display.h"
#include "workspace/inputbox.h"
#include "workspace/mainform.h"
#include "workspace/program.h"

using testsupport::control;

namespace {

class CommandsTest : public RunningWorkspaceTest {
protected:
    void SetUp() override {
        RunningWorkspaceTest::SetUp();
        services().log = &log_;
        screen()->max_regions = 40;
    }
    // Looks the action up by object name and enables it, because `QAction::trigger()` does nothing
    // on a disabled action. Then it triggers it, so the command's slots run before this returns. A
    // name that is missing records a fatal failure and returns from this helper only, not from the
    // test.
    void run(const char* name) {
        QAction* a = Form1->item(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);  // the capability refresh decides this elsewhere
        a->trigger();
    }
    // These accessors are read again on every call, so after a command each one follows the
    // screen's current play list, program and region as they are then.
    screen_struct* screen() { return current_screen(); }
    play_list_struct* list() { return screen()->play_list; }
    program_struct* program() { return list()->current_program; }
    QTreeWidget* tv() { return Form2->tree(); }
    // The tree's single top-level item is the screen node. Program nodes are its children and
    // region nodes their children, which is why `selected_level()` 2 means a region.
    QTreeWidgetItem* root() { return tv()->topLevelItem(0); }

    // Routed in by `SetUp`; the tests read its lines filtered by colour, blue for notices and
    // yellow for failures.
    RecordingLog log_;
};

// The English language file applied while it lives.
class english_applied {
public:
    // The language file counts as applied only while this object lives. The destructor sets
    // `nullptr` rather than any earlier value, and runs before `file_` is destroyed.
    english_applied() { services().language_ini = &file_; }
    ~english_applied() { services().language_ini = nullptr; }

private:
    IniLanguageFile file_{QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini")};
};

}  // namespace

// Every menu item and its tool-button twin is checked against the region kind it must add and the
// blue notices it must log.
TEST_F(CommandsTest, EachRegionCommandAddsItsKind) {
    struct row {
        const char* action;
        int type;
        const char16_t* notice;  // the blue line after the region's name; null: none
    };
    // Fifteen rows, all added into one program, so the counts at the end must both be 15.
    const row rows[] = {
        {"N34", REGION_SUBTITLE, u"单行文本窗"},
        {"btn_single", REGION_SUBTITLE, u"单行文本窗"},
        {"N35", REGION_IMAGE_TEXT, nullptr},
        {"btn_image", REGION_IMAGE_TEXT, nullptr},
        {"N36", REGION_TIME, nullptr},
        {"btn_clock", REGION_TIME, nullptr},
        {"N37", REGION_DIAL, nullptr},
        {"btn_dial", REGION_DIAL, nullptr},
        {"N38", REGION_TIMER, nullptr},
        {"btn_timer", REGION_TIMER, nullptr},
        {"N39", REGION_SENSOR, nullptr},
        {"N46", REGION_DYNAMIC_FONT, u"动态字库区域"},
        {"N47", REGION_DYNAMIC_DRAWING, u"动态绘图区域"},
        {"N48", REGION_WEATHER, u"天气区域"},
        {"btn_festival", REGION_FESTIVAL, nullptr},
    };
    // One program is made first, so every region below lands in it.
    run("N32");
    for (const row& r : rows) {
        // Reselecting the program node before each command keeps the log pattern the same for
        // every row. Otherwise the last added region would be the selection.
        Form2->select_parent_program_node();
        // Cleared so that only this command's lines are compared.
        log_.lines.clear();
        run(r.action);
        ASSERT_EQ(Form2->selected_level(), 2) << r.action;
        const window_struct* w = program()->current_region;
        EXPECT_EQ(w->type, r.type) << r.action;
        EXPECT_EQ(Form2->selected_text(), w->Panel_Name.str());
        // On a program node the name is logged before and after the panel is bound.
        QStringList expected{w->Panel_Name.str(), w->Panel_Name.str()};
        // Kinds with a notice log it as a third blue line, after the name written twice.
        if (r.notice) expected << QString::fromUtf16(r.notice);
        EXPECT_EQ(log_.texts(LOG_BLUE), expected) << r.action;
    }
    EXPECT_EQ(program()->region_count, int(std::size(rows)));
    EXPECT_EQ(root()->child(0)->childCount(), int(std::size(rows)));

    // In the English window the notices are English.
    const english_applied english;
    const std::pair<const char*, QString> notices[] = {{"btn_single", "Subtitle region"},
                                                       {"N46", "Dynamic font region"},
                                                       {"N47", "Dynamic drawing region"},
                                                       {"N48", "Weather region"}};
    for (const auto& [action, notice] : notices) {
        Form2->select_parent_program_node();
        log_.lines.clear();
        run(action);
        // `value(2)` yields an empty string when the third line is missing, so a lost notice fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(log_.texts(LOG_BLUE).value(2), notice) << action;
    }
}

// With only the screen node selected, a region command first creates a program to hold the region,
// and logs that it did.
TEST_F(CommandsTest, ARegionOnTheBareScreenMakesItsProgramFirst) {
    Form2->select_first_node();
    run("btn_image");
    ASSERT_EQ(list()->program_count, 1);
    ASSERT_EQ(program()->region_count, 1);
    ASSERT_EQ(root()->childCount(), 1);
    QTreeWidgetItem* program_node = root()->child(0);
    EXPECT_EQ(program_node->text(0), QStringLiteral("Program-1"));
    ASSERT_EQ(program_node->childCount(), 1);
    EXPECT_EQ(tv()->currentItem(), program_node->child(0));
    const QString name = program()->current_region->Panel_Name.str();
    EXPECT_EQ(log_.texts(LOG_BLUE), QStringList({QStringLiteral(u"无节目,自动创建新节目"), name, name}));
    // The new region is bound to a panel on the canvas, not only added to the model and tree.
    EXPECT_NE(Form4->panel_of(program()->current_region), nullptr);

    const english_applied english;
    // The screen node is selected again while a program already exists. The command still makes a
    // new program, and logs that line before the no-program notice.
    Form2->select_first_node();
    log_.lines.clear();
    run("btn_image");
    const QString second = program()->current_region->Panel_Name.str();
    // Joined into one string so a mismatch prints both whole lists readably.
    EXPECT_EQ(log_.texts(LOG_BLUE).join('|').toStdString(),
              QStringList({"A new program was added after the current one!", "No program: a new program was made",
                           second, second})
                  .join('|')
                  .toStdString());
}

TEST_F(CommandsTest, TheThirty3rdRegionIsTakenOutAgain) {
    run("N32");
    // Fills the canvas pool with time regions, one per pool panel.
    for (int i = 0; i < TForm4::kPoolSize; ++i) run("N36");
    const window_struct* last = program()->current_region;
    // One past the pool: the region is refused with a yellow line and removed again. The count,
    // the current region and the tree selection stay on the last one that fit.
    run("N36");
    EXPECT_EQ(log_.texts(LOG_YELLOW), QStringList{QStringLiteral(u"创建窗口失败")});
    EXPECT_EQ(program()->region_count, TForm4::kPoolSize);
    EXPECT_EQ(program()->current_region, last);
    EXPECT_EQ(root()->child(0)->childCount(), TForm4::kPoolSize);
    EXPECT_EQ(tv()->currentItem(), root()->child(0)->child(TForm4::kPoolSize - 1));

    const english_applied english;
    log_.lines.clear();
    run("N36");
    EXPECT_EQ(log_.texts(LOG_YELLOW), QStringList{QStringLiteral("The region could not be created")});
}

TEST_F(CommandsTest, DeleteAsksAndSelectsTheNeighbour) {
    // Three programs; each new one becomes the selection, so Program-3 is current.
    for (int i = 0; i < 3; ++i) run("N32");
    ASSERT_EQ(Form2->selected_text(), QStringLiteral("Program-3"));
    // Declines the confirmation; the question is still recorded, and nothing is deleted.
    notifier_.answer = false;
    run("btn_delete");
    EXPECT_EQ(notifier_.messages, QStringList{QStringLiteral(u"是否删除当前节目 [ Program-3 ] ?")});
    EXPECT_EQ(notifier_.captions, QStringList{QStringLiteral(u"提示")});
    EXPECT_EQ(list()->program_count, 3);

    notifier_.answer = true;
    // The menu item deletes as the tool button does. Here the last program goes, and the one
    // before it, at index 1, becomes current.
    run("N42");
    EXPECT_EQ(list()->program_count, 2);
    EXPECT_EQ(Form2->selected_text(), QStringLiteral("Program-2"));
    EXPECT_EQ(list()->current_program_index, 1);
    EXPECT_EQ(root()->childCount(), 2);

    // A middle region gives way to the one after it; the only one left to its program.
    for (int i = 0; i < 3; ++i) run("N35");
    // Three image regions are in Program-2; the middle one, at index 1, is selected.
    tv()->setCurrentItem(root()->child(1)->child(1));
    // Taken before the delete, because the middle region is freed by it.
    const window_struct* third = program()->current_region->next;
    run("N42");
    // Only the prefix is compared, since the region's name follows the bracket.
    EXPECT_EQ(notifier_.messages.last().left(10), QStringLiteral(u"是否删除当前窗口 ["));
    EXPECT_EQ(program()->region_count, 2);
    EXPECT_EQ(program()->current_region, third);
    EXPECT_EQ(Form2->selected_text(), third->Panel_Name.str());
    EXPECT_EQ(program()->current_region_index, 1);

    // The screen node cannot be deleted.
    Form2->select_first_node();
    // Counted so that the check below shows no question was asked at all.
    const int asked = notifier_.messages.size();
    run("N42");
    EXPECT_EQ(notifier_.messages.size(), asked);
}

// The operator clicks nodes and tool buttons: the tree reads in the model's
// order wherever the new program went, and the next region lands in the
// program it shows under.
TEST_F(CommandsTest, AProgramAddedOnTheScreenNodeGoesWhereTheModelPutIt) {
    // Clicks the centre of the node's rectangle in the viewport, as an operator would, so the
    // tree's own selection handling runs.
    auto click_node = [this](QTreeWidgetItem* node) {
        QTest::mouseClick(tv()->viewport(), Qt::LeftButton, {}, tv()->visualItemRect(node).center());
    };
    // Finds the button that the main toolbar made for the action and clicks it, rather than
    // triggering the action.
    auto click_button = [](const char* name) {
        QWidget* button = control<QToolBar>(Form1, "tlb_main")->widgetForAction(Form1->item(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Walks the program list from `first_program` for `program_count` steps, giving the model's
    // order.
    auto model_names = [this] {
        QStringList names;
        program_struct* p = list()->first_program;
        for (int i = 0; i < list()->program_count; ++i, p = p->next) names << p->Program_Name.str();
        return names;
    };
    auto node_names = [this] {
        QStringList names;
        for (int i = 0; i < root()->childCount(); ++i) names << root()->child(i)->text(0);
        return names;
    };
    for (int i = 0; i < 3; ++i) click_button("btn_program");
    // Program-1 is made current, then the screen node is selected with Program-1 still the current
    // program.
    click_node(root()->child(0));
    ASSERT_EQ(program()->Program_Name.str(), QStringLiteral("Program-1"));
    click_node(root());
    ASSERT_EQ(Form2->selected_level(), 0);

    // The new program goes in after the current Program-1 and is named Program-4. The tree must
    // then read 1, 4, 2, 3 as the model does, not append it at the end.
    click_button("btn_program");
    EXPECT_EQ(model_names(), QStringList({"Program-1", "Program-4", "Program-2", "Program-3"}));
    EXPECT_EQ(node_names(), model_names());
    EXPECT_EQ(Form2->selected_text(), QStringLiteral("Program-4"));
    EXPECT_EQ(program()->Program_Name.str(), QStringLiteral("Program-4"));
    EXPECT_EQ(tv()->currentItem(), root()->child(list()->current_program_index));

    // The region must go into Program-4, the tree's second child. The loop then checks that no
    // other program gained a region.
    click_button("btn_image");
    ASSERT_EQ(program()->region_count, 1);
    EXPECT_EQ(program()->Program_Name.str(), QStringLiteral("Program-4"));
    EXPECT_EQ(tv()->currentItem()->parent(), root()->child(1));
    for (int i = 0; i < root()->childCount(); ++i) EXPECT_EQ(root()->child(i)->childCount(), i == 1 ? 1 : 0) << i;
}

TEST_F(CommandsTest, ThePopUpRunsTheEditCommands) {
    QMenu* pm1 = Form2->pm1;
    ASSERT_GE(pm1->actions().size(), 3);
    // On an empty screen the third entry adds a program, and the first deletes the one selected.
    pm1->actions()[2]->trigger();  // "添加节目&"
    EXPECT_EQ(list()->program_count, 1);
    pm1->actions()[0]->trigger();  // "删除&"
    EXPECT_EQ(list()->program_count, 0);
    EXPECT_EQ(root()->childCount(), 0);
}

TEST_F(CommandsTest, TheMultiFunctionRegionNeedsItsCode) {
    struct row {
        const char* config;  // the config.cfg line, or null
        bool english;
        QStringList typed;
        bool added;
        QStringList messages;
    };
    // With no config line the code typed in the third row is accepted. A config line replaces that
    // code, so the same input is then refused and the configured one accepted. An empty list is a
    // cancelled prompt, and gives no message and no region.
    const row rows[] = {
        {nullptr, false, {"12345"}, false, {QStringLiteral(u"密码错误!")}},
        {nullptr, false, {}, false, {}},  // cancelled
        {nullptr, false, {"80357"}, true, {}},
        {"multifunction code=4242", false, {"80357"}, false, {QStringLiteral(u"密码错误!")}},
        {"multifunction code=4242", false, {"4242"}, true, {}},
        {nullptr, true, {"1"}, false, {"Password Wrong!"}},
    };
    // Puts the English language file in place, for the last row to select.
    install_english();
    run("N32");
    for (const row& r : rows) {
        // An empty config file when a row has no line, so a setting from an earlier row cannot
        // carry over.
        write_config(r.config ? QByteArray("[setting]\r\n") + r.config + "\r\n" : QByteArray());
        language_path() = r.english ? folder() + "lang/English.ini" : QString();
        notifier_.messages.clear();
        notifier_.asked.clear();
        // The input box answers with these in turn; an empty list cancels it.
        notifier_.typed = r.typed;
        const int before = program()->region_count;
        run("N40");
        // The prompt is asked exactly once per command, whatever the outcome, including the
        // cancelled row.
        EXPECT_EQ(notifier_.asked, QStringList{"Password...|PleaseEnterThePassword"});
        EXPECT_EQ(notifier_.messages, r.messages) << r.typed.value(0).toStdString();
        EXPECT_EQ(program()->region_count, before + (r.added ? 1 : 0));
        if (r.added) {
            EXPECT_EQ(program()->current_region->type, REGION_MULTIFUNCTION);
        }
    }
    // Neither code, typed or configured, may appear in any logged line.
    for (const LogLine& l : log_.lines) EXPECT_FALSE(l.text.contains("80357") || l.text.contains("4242"));
}

TEST_F(CommandsTest, NewAndOpenKeepTheProjectTheyReplace) {
    run("N32");
    run("N35");
    // The edited project has no path yet, so New keeps it as `prj/led_0.led` before clearing the
    // screen. Afterward the screen has no programs and no project path.
    run("btn_new");
    const QString kept = folder() + "prj/led_0.led";
    ASSERT_TRUE(QFile::exists(kept));
    EXPECT_EQ(list()->program_count, 0);
    EXPECT_EQ(root()->childCount(), 0);
    EXPECT_TRUE(list()->card.Prj_File.isEmpty());

    QList<file_dialog> asked;
    QString answer;
    // Replaces the file dialog: each call records its kind and returns `answer`, where empty means
    // cancelled.
    Form1->choose_file = [&](file_dialog kind) {
        asked << kind;
        return answer;
    };
    // Two cancelled opens leave the empty screen as it was. The third opens the kept file; none of
    // the three asks about saving, because the screen holds nothing to keep.
    run("btn_open");  // cancelled
    run("N8");
    answer = kept;
    run("N8");
    EXPECT_EQ(asked,
              QList<file_dialog>({file_dialog::open_project, file_dialog::open_project, file_dialog::open_project}));
    EXPECT_EQ(list()->card.Prj_File, kept);
    EXPECT_EQ(list()->program_count, 1);
    EXPECT_EQ(program()->region_count, 1);

    // Save as writes elsewhere and keeps the project's own path.
    answer = folder() + "copy.led";
    // The copy is written, yet the project's path stays `kept`, and the dialog asked was the save
    // kind.
    run("btn_save_as");
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_EQ(list()->card.Prj_File, kept);
    EXPECT_EQ(asked.last(), file_dialog::save_project);
}

// New, Open and Import on a project that can no longer be saved (opened
// from a stick that was pulled out) ask as closing does: save it elsewhere,
// go on without saving after a second question naming the file, or cancel.
TEST_F(CommandsTest, ACommandOnAProjectThatCannotBeSavedAsksWhereToKeepIt) {
    run("N32");
    run("N35");
    const QString copy = folder() + "copy.led", package = folder() + "copy.lez";
    const QString stick = folder() + "stick/", lost = stick + "p.led", elsewhere = folder() + "elsewhere.led";
    // A project file to open, and to copy onto the stick for every case.
    ASSERT_TRUE(write_project_file(*screen(), copy).ok);
    QString saving_to;  // what the save dialog returns
    // Open dialogs return the copy, package dialogs the package, and every other kind returns
    // `saving_to`. An empty `saving_to` is a cancelled save dialog.
    Form1->choose_file = [&](file_dialog kind) {
        switch (kind) {
        case file_dialog::open_project:
            return copy;
        case file_dialog::open_package:
            return package;
        case file_dialog::save_package:
            return package;
        default:
            return saving_to;
        }
    };
    // Writes the package that the N51 cases read through `open_package`.
    run("N50");
    ASSERT_TRUE(QFile::exists(package));

    const struct {
        const char* command;
        QList<bool> answers;  // save elsewhere?, then go on without saving?
        QString save_to;
        bool replaced;
    } cases[] = {
        {"N7", {true}, elsewhere, true},         {"N7", {false, true}, "", true},
        {"N7", {false, false}, "", false},       {"btn_open", {true}, elsewhere, true},
        {"btn_open", {false, false}, "", false}, {"N51", {false, true}, "", true},
        {"N51", {true, false}, "", false},  // the save dialog cancelled, then the command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command +
                     QStringLiteral(" %1 answers, saved to '%2'").arg(c.answers.size()).arg(c.save_to).toStdString());
        // Each case opens a fresh copy from the stick folder, then removes that folder. Saving to
        // the project's own path therefore fails.
        ASSERT_TRUE(QDir().mkpath(stick));
        QFile::remove(lost);
        ASSERT_TRUE(QFile::copy(copy, lost));
        open_project_command(lost);
        ASSERT_EQ(list()->card.Prj_File, lost);
        ASSERT_TRUE(QDir(stick).removeRecursively());
        // Removed so that its existence afterward shows whether this case saved there.
        QFile::remove(elsewhere);
        notifier_.messages.clear();
        notifier_.answers = c.answers;
        saving_to = c.save_to;

        run(c.command);
        // Every queued answer must be used; a question that was never asked leaves one behind.
        EXPECT_TRUE(notifier_.answers.isEmpty());
        ASSERT_GE(notifier_.messages.size(), 1);
        EXPECT_TRUE(notifier_.messages[0].contains(QStringLiteral(u"保存工程失败: ")));
        EXPECT_TRUE(notifier_.messages[0].contains(lost)) << notifier_.messages[0].toStdString();
        // A second question, naming the file, follows when saving elsewhere was declined or its
        // dialog was cancelled.
        if (!c.answers.first() || c.save_to.isEmpty()) {
            ASSERT_EQ(notifier_.messages.size(), 2);
            EXPECT_TRUE(notifier_.messages[1].contains(lost)) << notifier_.messages[1].toStdString();
        }
        EXPECT_EQ(QFile::exists(elsewhere), !c.save_to.isEmpty());
        const QString now = list()->card.Prj_File;
        // New leaves no path, and Open leaves the copy's path. The import is only checked to have
        // moved away from the lost file.
        if (!c.replaced)
            EXPECT_EQ(now, lost);
        else if (QByteArray(c.command) == "N7")
            EXPECT_TRUE(now.isEmpty());
        else if (QByteArray(c.command) == "btn_open")
            EXPECT_EQ(now, copy);
        else
            EXPECT_NE(now, lost);
    }
    // Closing offers to save it elsewhere: declined here.
    Form1->choose_file = nullptr;
    notifier_.answer = false;
}

// Qt's file dialog reads a typed name holding a double quote as a list of
// quoted names ("q"uote.led was saved as "uote.led"): such a name is refused
// with a message and the dialog stays open for another one.
TEST_F(WorkspaceTest, SaveDialogRefusesANameItCannotTakeAsTyped) {
    const QString was = QDir::currentPath();
    // The names typed below are relative, so the current folder decides where they land, which the
    // last check relies on.
    ASSERT_TRUE(QDir::setCurrent(folder()));
    bool stayed_open = false;
    // Runs once the modal dialog's event loop is turning, since `run_file_dialog` blocks until the
    // dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "q\"uote.led");
        QTest::keyClick(name, Qt::Key_Return);
        // Read right after Return: the dialog must still be shown after the quoted name.
        stayed_open = dialog->isVisible();
        name->clear();
        QTest::keyClicks(name, "plain");
        // A plain name is accepted, and the save dialog adds the `.led` suffix, as the last check
        // expects.
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Should the dialog stay open, it is cancelled after a bounded wait.
    QTimer::singleShot(10000, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    // `nullptr` for the parent window; this returns only after the dialog is accepted or rejected.
    const QString chosen = run_file_dialog(nullptr, file_dialog::save_project);
    // Restored before any assertion, so a failing `ASSERT` cannot leave the process in the test
    // folder.
    QDir::setCurrent(was);
    EXPECT_TRUE(stayed_open);
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains("q\"uote.led")) << notifier_.messages[0].toStdString();
    EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(), folder() + "plain.led");
}

// A project written elsewhere (attributes left out, a program without dates)
// opened in the window holds no edits, though this program writes it
// otherwise, after the language and the day changed: telling so reads it
// again apart from the window, which it leaves as it was, with nothing said.
// New then writes nothing; an edit made at once after opening it is one.
TEST_F(WorkspaceTest, AProjectFromElsewhereIsToldFromEditsApartFromTheWindow) {
    install_led_ctl();
    install_weather();
    install_english();
    // Both language files must exist, so the switches below each select a real file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/Chinese.ini"), folder() + "lang/Chinese.ini"));
    start();
    RecordingLog log;
    services().log = &log;
    const QString project = folder() + "elsewhere.led";
    // Every panel has an empty `Attribute`, and neither program carries dates.
    ASSERT_TRUE(testsupport::writeFile(project, R"(<?xml version="1.0" encoding="UTF-8"?>
<Media Version="1.0.0">
	<Screen Screen_Name="Hall" Screen_Width="128" Screen_Height="64" Screen_W_Max="12" Screen_P_Max="4">
		<Program Program_Name="P1">
			<Panel Panel_Name="clock" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="67"><Attribute/></Panel>
			<Panel Panel_Name="dial" Panel_Left="0" Panel_Top="16" Panel_Width="32" Panel_Height="32" Panel_Type="68"><Attribute/></Panel>
			<Panel Panel_Name="timer" Panel_Left="64" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="84"><Attribute/></Panel>
			<Panel Panel_Name="sensor" Panel_Left="64" Panel_Top="16" Panel_Width="64" Panel_Height="16" Panel_Type="82"><Attribute/></Panel>
			<Panel Panel_Name="multi" Panel_Left="64" Panel_Top="32" Panel_Width="64" Panel_Height="16" Panel_Type="77"><Attribute/></Panel>
		</Program>
		<Program Program_Name="P2">
			<Panel Panel_Name="weather" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="32" Panel_Type="65"><Attribute/></Panel>
			<Panel Panel_Name="festival" Panel_Left="64" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="69"><Attribute/></Panel>
		</Program>
	</Screen>
</Media>
)"));
    const auto run = [](const char* name) {
        QAction* a = Form1->item(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
    };
    // Every dialog, open or save, answers with the same project path.
    Form1->choose_file = [&](file_dialog) { return project; };
    // Triggers the language menu item whose caption matches, then asserts that the matching file
    // became the active language.
    const auto switch_language = [](const QString& caption, const char* file) {
        for (QAction* a : Form1->language_items)
            if (a->text() == caption) a->trigger();
        const auto* language = dynamic_cast<const IniLanguageFile*>(services().language_ini);
        ASSERT_TRUE(language && language->fileName().endsWith(file));
    };
    const auto tree_text = [] {
        QStringList out;
        for (QTreeWidgetItemIterator it(Form2->tree()); *it; ++it) out << (*it)->text(0);
        return out;
    };
    // Counts the canvas pool panels that are visible, to show that checking for edits hides or
    // shows none.
    const auto shown_panels = [] {
        int shown = 0;
        for (int k = 0; k < TForm4::kPoolSize; ++k) shown += Form4->pool_panel(k)->isVisible();
        return shown;
    };

    // The file is opened in Chinese; the language then switches to English and the clock moves a
    // day ahead. Both changes come after opening.
    switch_language(QStringLiteral(u"简体中文"), "Chinese.ini");
    run("N8");
    pump();
    play_list_struct* list = current_screen()->play_list;
    ASSERT_EQ(list->card.Prj_File, project);
    ASSERT_EQ(list->program_count, 2);
    switch_language("English", "English.ini");
    services().now = [] { return QDateTime::currentDateTime().addDays(1); };
    pump();
    // A snapshot of tree, selection, current program, region and panels, to compare after the edit
    // check.
    const QStringList tree = tree_text();
    QTreeWidgetItem* current = Form2->tree()->currentItem();
    const program_struct* program = list->current_program;
    const window_struct* region = program->current_region;
    const int shown = shown_panels();
    log.lines.clear();
    notifier_.messages.clear();
    const QString identity = plat::fileIdentity(project);

    // The file is read again apart from the window: it reports no edits, and the window, services,
    // log and notifier all stay as captured.
    EXPECT_FALSE(project_has_edits(*current_screen(), project));
    EXPECT_EQ(tree_text(), tree);
    EXPECT_EQ(Form2->tree()->currentItem(), current);
    EXPECT_EQ(list->current_program, program);
    EXPECT_EQ(program->current_region, region);
    EXPECT_EQ(shown_panels(), shown);
    EXPECT_EQ(services().workspace, static_cast<WorkspaceCommands*>(Form1));
    EXPECT_EQ(services().project_loading, 0);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();

    // New asks nothing and leaves the file's identity unchanged, so it was not written.
    run("btn_new");
    EXPECT_EQ(list->program_count, 0);
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    EXPECT_EQ(plat::fileIdentity(project), identity);

    run("N8");
    pump();
    // An edit made straight after reopening counts as one: New rewrites the file. The count of
    // `Panel_Type="67"` rises from the file's one clock panel to two.
    run("N36");  // a time region, at once
    run("btn_new");
    EXPECT_NE(plat::fileIdentity(project), identity);
    EXPECT_EQ(testsupport::readFile(project).count("Panel_Type=\"67\""), 2);
}

// Opening never writes: a program of more regions than the canvas has panels
// is read in the window with as many as it shows (the rest refused, said in
// the log), and telling edits reads the file again taking no more: a copy
// that only opened it holds no edit, and closing leaves the file whole.
TEST_F(WorkspaceTest, AProjectOfMoreRegionsThanTheCanvasShowsIsNotWrittenByOpeningIt) {
    install_led_ctl();
    install_weather();
    start();
    RecordingLog log;
    services().log = &log;
    QByteArray panels;
    // `<=` builds one panel more than the pool holds, each 8 wide and placed side by side.
    for (int k = 0; k <= TForm4::kPoolSize; ++k)
        panels += "<Panel Panel_Name=\"r" + QByteArray::number(k) + "\" Panel_Left=\"" + QByteArray::number(k * 8) +
                  "\" Panel_Top=\"0\" Panel_Width=\"8\" Panel_Height=\"16\" Panel_Type=\"67\"><Attribute/></Panel>";
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media Version=\"1.0.0\"><Screen "
                            "Screen_Width=\"512\" Screen_Height=\"32\" Screen_W_Max=\"40\"><Program Program_Name=\"P\">" +
                            panels + "</Program></Screen></Media>\n";
    const QString project = folder() + "many.led";
    ASSERT_TRUE(testsupport::writeFile(project, file));
    Form1->choose_file = [&](file_dialog) { return project; };
    // Triggered directly, with the action enabled first, since this fixture has no `run` helper.
    QAction* open = Form1->item(QStringLiteral("N8"));
    ASSERT_NE(open, nullptr);
    open->setEnabled(true);
    open->trigger();
    pump();
    const play_list_struct* list = current_screen()->play_list;
    ASSERT_EQ(list->card.Prj_File, project);
    // Only as many regions as the pool shows are read in; the one past the pool is refused, with a
    // single yellow line.
    EXPECT_EQ(list->current_program->region_count, TForm4::kPoolSize);
    EXPECT_EQ(log.texts(LOG_YELLOW), QStringList{QStringLiteral(u"创建窗口失败")});
    // Checking for edits reads the file again and takes no more regions than the window did, so
    // the program cut down to the pool is no edit.
    EXPECT_FALSE(project_has_edits(*current_screen(), project));
    const QString identity = plat::fileIdentity(project);
    // Closing the workspace must write nothing: the file keeps both its identity and its exact
    // bytes.
    stop();
    EXPECT_EQ(plat::fileIdentity(project), identity);
    EXPECT_EQ(testsupport::readFile(project), file);
}
