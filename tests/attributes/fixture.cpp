/*
 * Builds the fixtures for the attribute panel tests. Each SetUp points the program folder at a
 * temporary directory, resets the services and wires them to this test's doubles, then makes the
 * model; each TearDown undoes these steps in reverse. PanelTest starts from one screen holding one
 * program with one image-text region, and its select helpers repeat what the screen tree does when
 * a node is picked. RegisteredPanel registers and creates the workspace's windows instead.
 * InstalledProgram first copies the shipped data and the weather library into the folder, answers
 * input boxes with an access code, and shows the main window.
 */
#include "fixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTest>

#include "attributes/attribute_windows.h"
#include "link/dialogs/search.h"
#include "platform/apppaths.h"
#include "workspace/Dll_interface.h"
#include "workspace/mainform.h"
#include "widgets/typing_follow.h"
#include "workspace/window_table.h"

// The typing_follow children are collected once, then polled for up to 15 seconds until none is
// pending; children made after this call are not watched.
bool typing_settled(const QObject* window) {
    const QList<typing_follow*> follows = window->findChildren<typing_follow*>();
    return QTest::qWaitFor([&] { return std::none_of(follows.begin(), follows.end(), [](auto* f) { return f->pending(); }); },
                           15000);
}

// Any model left by an earlier test is destroyed, and the services are pointed at this test's
// doubles before ensure_media_edt makes the new model; the redraw hook only counts calls.
void PanelTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    plat::setProgramFolder(dir.path() + "/");
    destroy_media_edt();
    reset_services();
    services().log = &log;
    services().notifier = &notifier;
    services().workspace = &tree;
    services().draw_window_preview = [this](window_struct*) { ++redraws; };
    ensure_media_edt();
    // The geometry tests depend on these bounds: on a 512 x 64 screen, a region 100 wide can start
    // no further right than 412.
    screen()->max_regions = 8;
    card().Screen_Width = 512;
    card().Screen_Height = 64;
    card().Screen_Color = 1;
    // The new program gets one image-text region, so every test starts with program 0 and region 0
    // current.
    tree.sbtn_programClick();
    ASSERT_TRUE(tree.add_region_ui(REGION_IMAGE_TEXT));
    panel = std::make_unique<TForm3>();
    panel->set_canvas(&canvas);
    panel->set_colour_lists({QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"黄")});
}

void PanelTest::TearDown() {
    panel.reset();
    destroy_media_edt();
    reset_services();
    plat::setProgramFolder(QString());
}

// setCurrentIndex alone does not emit activated, so the signal is sent by hand to reach handlers
// that only react to the operator's choice.
void PanelTest::choose(const char* name, int index) {
    auto* combo = find<QComboBox>(name);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void PanelTest::click(const char* name) { find<QAbstractButton>(name)->click(); }

// The subtitle editor is committed before the guard and before the selection moves, so its pending
// text lands in the region that was current; the loading_scope keeps the page fills from writing
// back into the model.
void PanelTest::select_program_node(int index) {
    panel->commit_subtitle_editor();
    loading_scope guard(*panel);
    panel->show_item_name(QString());
    panel->show_region_border_group(false);
    panel->show_page(1);
    ASSERT_TRUE(select_program(screen()->play_list, index));
    tree.sel_kind = 1;
    tree.sel_program = index;
    panel->show_item_name(program()->Program_Name.str());
    panel->fill_program_page(program());
    panel->set_geometry_edits_enabled(false);
}

// The selection moves before the guard is taken; the four spins are then filled in field order:
// left, top, width, height.
void PanelTest::select_region_node(int program_index, int region_index) {
    panel->commit_subtitle_editor();
    ASSERT_TRUE(select_program(screen()->play_list, program_index));
    ASSERT_TRUE(select_region(program(), region_index));
    tree.sel_kind = 2;
    tree.sel_program = program_index;
    tree.sel_region = region_index;
    loading_scope guard(*panel);
    panel->show_item_name(region()->Panel_Name.str());
    panel->set_geometry_edits_enabled(true);
    panel->show_region_border_group(true);
    window_struct* w = region();
    const int values[4] = {w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height};
    for (int field = 0; field < 4; ++field) panel->set_geometry_spin(geometry_field(field), values[field]);
    panel->load_region_border(w);
    panel->load_region_page(w->type);
}

// The folder must exist and be set before filling, because fill_program_folder resolves targets
// through plat::programFile.
void RegisteredPanel::SetUp() {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(program_folder()));
    plat::setProgramFolder(program_folder());
    fill_program_folder();
    destroy_media_edt();
    reset_services();
    services().notifier = &notifier;
    register_workspace_windows();
    register_attribute_windows();
    create_registered_windows();
}

void RegisteredPanel::TearDown() {
    clear_window_registry();
    destroy_media_edt();
    reset_services();
    plat::setProgramFolder(QString());
}

// Every file under the data tree is copied to the same relative path, with parent folders made
// first; a failed copy stops the test and names the source file.
void InstalledProgram::fill_program_folder() {
    const QString data = QStringLiteral(LED_SOURCE_DIR "/data");
    for (QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        const QString to = plat::programFile(QDir(data).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), plat::programFile("Weather.dll")));
}

void InstalledProgram::SetUp() {
    RegisteredPanel::SetUp();
    // This replaces the base notifier, so input boxes are answered with the code.
    services().notifier = &code_notifier;
    ASSERT_NE(Form1, nullptr);
    // The search dialog listens on loopback only.
    if (auto* search = created_window_as<TForm14>(QStringLiteral("TForm14")))
        search->set_listen_address(QHostAddress::LocalHost, 0);
    Form1->show();
    // Five event-loop passes let the shown window handle its queued events before the test starts.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void InstalledProgram::TearDown() {
    RegisteredPanel::TearDown();
    unbind_weather_library();
}
