// The main window's editing commands: new, open, save as, package export and
// import, the region kinds, the multi-function region behind its access code,
// and delete. Every menu item and tool button finds its handler by the
// handler name it carries; the commands of windows built elsewhere are bound
// where those windows are.
//
// A command that replaces the project (new, open, import) first keeps the
// current one as closing the program does (project_keeping.h): saved, saved
// elsewhere, dropped only when the operator says so, or the command stops.
#include <QFileInfo>

#include "appconfig.h"
#include "inputbox.h"
#include "link/access_lock.h"
#include "mainform.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/package/project_package.h"
#include "model/projectfile/project_file.h"
#include "model/projectfile/project_keeping.h"
#include "platform/file_names.h"
#include "program.h"
#include "stop_signals.h"
#include "ui_mainform.h"
#include "window_table.h"

namespace {

using handler = void (TForm1::*)();

// Handler names as the menu items and tool buttons carry them. The tool
// button "new" runs the operator's new-project command, which keeps the
// current project first; the project reader calls sbtn_newClick itself.
const std::pair<const char*, handler> kHandlers[] = {
    {"N7Click", &TForm1::N7Click},
    {"sbtn_newClick", &TForm1::N7Click},
    {"N8Click", &TForm1::N8Click},
    {"sbtn_openClick", &TForm1::sbtn_openClick},
    {"N9Click", &TForm1::N9Click},
    {"sbtn_saveClick", &TForm1::sbtn_saveClick},
    {"N50Click", &TForm1::N50Click},
    {"N51Click", &TForm1::N51Click},
    {"sbtn_programClick", &TForm1::sbtn_programClick},
    {"sbtn_singleClick", &TForm1::sbtn_singleClick},
    {"sbtn_imageClick", &TForm1::sbtn_imageClick},
    {"sbtn_clockClick", &TForm1::sbtn_clockClick},
    {"sbtn_analogClick", &TForm1::sbtn_analogClick},
    {"sbtn_timerClick", &TForm1::sbtn_timerClick},
    {"sbtn_sensorClick", &TForm1::sbtn_sensorClick},
    {"sbtn_multifunctionClick", &TForm1::sbtn_multifunctionClick},
    {"N46Click", &TForm1::N46Click},
    {"N47Click", &TForm1::N47Click},
    {"N48Click", &TForm1::N48Click},
    {"btn_festivalClick", &TForm1::btn_festivalClick},
    {"sbtn_delClick", &TForm1::sbtn_delClick},
    {"sbtn_playClick", &TForm1::sbtn_playClick},
    {"sbtn_stopClick", &TForm1::sbtn_stopClick},
    {"sbtn_sendClick", &TForm1::sbtn_sendClick},
    {"sbtn_usbClick", &TForm1::sbtn_usbClick},
    {"N52Click", &TForm1::N52Click},
};

}  // namespace

void TForm1::bind_commands() {
    for (QAction* a : findChildren<QAction*>()) {
        const QByteArray name = a->property("handler").toString().toLatin1();
        for (const auto& [handler_name, slot] : kHandlers)
            if (name == handler_name) connect(a, &QAction::triggered, this, slot);
    }
}

QString TForm1::chosen_file(file_dialog kind) { return choose_file ? choose_file(kind) : run_file_dialog(this, kind); }

void TForm1::commit_pending_edits() {
    if (auto* attr = created_window_as<attribute_panel_role>(QStringLiteral("TForm3"))) attr->commit_pending_edits();
}

bool TForm1::keep_current_project(keeping_for why) {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list || screen->play_list->program_count == 0) return true;
    commit_pending_edits();
    return keep_project(*screen, why, [this] { return chosen_file(file_dialog::save_project); }).go_on;
}

bool TForm1::keep_project_at_close() {
    commit_pending_edits();
    // A start that failed its checks has no project of the operator's to keep.
    screen_struct* screen = current_screen();
    if (start_failed_ || !first_shown() || !screen || !screen->play_list) return true;
    // An empty project that was never saved is no project of the operator's
    // when the remembered one is still there (it could not be reopened and
    // said why): it is saved, as every project at closing, but "last_prj"
    // keeps naming the operator's.
    const bool made = screen->play_list->program_count > 0 || !screen->play_list->card.Prj_File.isEmpty();
    const keeping_for why = stop_signal_received() ? keeping_for::stopping : keeping_for::closing;
    const auto choose = [this] { return chosen_file(file_dialog::save_project); };
    kept_project kept = keep_project(*screen, why, choose);
    if (!kept.go_on) {
        if (!stop_signal_received()) return false;
        // A stop came while the operator was asked: the program ends all the
        // same, telling what it could not keep.
        kept = keep_project(*screen, keeping_for::stopping, choose);
    }
    if (!kept.path.isEmpty() && (made || !plat::is_file(ws::config_last_project())))
        ws::remember_last_project(kept.path);
    return true;
}

// ---------------------------------------------------------------------------
// File commands

void TForm1::N7Click() {
    if (keep_current_project()) sbtn_newClick();
}

void TForm1::sbtn_openClick() {
    const QString chosen = chosen_file(file_dialog::open_project);
    if (!chosen.isEmpty() && keep_current_project()) open_project_command(chosen);
}

void TForm1::sbtn_saveClick() {
    commit_pending_edits();
    save_project_command(chosen_file(file_dialog::save_project),
                         [this] { return chosen_file(file_dialog::save_project); });
}

void TForm1::N50Click() {
    commit_pending_edits();
    export_package_command(chosen_file(file_dialog::save_package));
}

void TForm1::N51Click() {
    const QString chosen = chosen_file(file_dialog::open_package);
    import_package_command(chosen, [this] { return keep_current_project(keeping_for::importing); });
}

// ---------------------------------------------------------------------------
// Region commands

namespace {
constexpr message_text kSubtitleRegion{"SubtitleRegionAdded", "Subtitle region", u"单行文本窗"};
constexpr message_text kDynamicFontRegion{"DynamicFontRegionAdded", "Dynamic font region", u"动态字库区域"};
constexpr message_text kDynamicDrawingRegion{"DynamicDrawingRegionAdded", "Dynamic drawing region", u"动态绘图区域"};
constexpr message_text kWeatherRegion{"WeatherRegionAdded", "Weather region", u"天气区域"};
}  // namespace

bool TForm1::add_region_command(int type, const message_text* notice) {
    const bool added = add_region_ui(type);
    if (added && notice) log_message(LOG_BLUE, language_text_or(*notice));
    return added;
}

void TForm1::sbtn_singleClick() { add_region_command(REGION_SUBTITLE, &kSubtitleRegion); }
void TForm1::sbtn_imageClick() { add_region_command(REGION_IMAGE_TEXT); }
void TForm1::sbtn_clockClick() { add_region_command(REGION_TIME); }
void TForm1::sbtn_analogClick() { add_region_command(REGION_DIAL); }
void TForm1::sbtn_timerClick() { add_region_command(REGION_TIMER); }
void TForm1::sbtn_sensorClick() { add_region_command(REGION_SENSOR); }
void TForm1::N46Click() { add_region_command(REGION_DYNAMIC_FONT, &kDynamicFontRegion); }
void TForm1::N47Click() { add_region_command(REGION_DYNAMIC_DRAWING, &kDynamicDrawingRegion); }
void TForm1::N48Click() { add_region_command(REGION_WEATHER, &kWeatherRegion); }
void TForm1::btn_festivalClick() { add_region_command(REGION_FESTIVAL); }

// The code is typed hidden and compared, never kept, logged or shown; the
// left Ctrl key does not stand in for it here.
void TForm1::sbtn_multifunctionClick() {
    const accesscode::lock_request request{QStringLiteral("Password..."), QStringLiteral("PleaseEnterThePassword")};
    switch (accesscode::ask_code(request, {ws::config_multifunction_code()})) {
    case accesscode::lock_answer::open:
        add_region_command(REGION_MULTIFUNCTION);
        break;
    case accesscode::lock_answer::wrong:
        message_box(accesscode::wrong_code_text(language_path()));
        break;
    case accesscode::lock_answer::cancelled:
        break;
    }
}

// ---------------------------------------------------------------------------
// Delete

void TForm1::sbtn_delClick() {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list || !Form2) return;
    const int level = Form2->selected_level();
    if (level < 1) return;
    const bool program = level == 1;
    QString message;
    if (has_language_file()) {
        const QString section = QStringLiteral("Message");
        message = program ? language_text(section, QStringLiteral("DeleteProgram"),
                                          QStringLiteral("Continue to delete this program"))
                          : language_text(section, QStringLiteral("DeleteRegion"),
                                          QStringLiteral("Continue to delete this region"));
    } else {
        message = program ? QStringLiteral(u"是否删除当前节目") : QStringLiteral(u"是否删除当前窗口");
    }
    const QString caption = language_text_or(kPromptCaption);
    Notifier* notifier = services().notifier;
    const QString question = QStringLiteral("%1 [ %2 ] ?").arg(message, Form2->selected_text());
    if (!notifier || !notifier->confirm(question, caption)) return;
    if (program ? delete_program(screen) : delete_window(screen)) Form2->remove_selected_node();
}
