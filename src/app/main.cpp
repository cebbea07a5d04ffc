// The program entry: the application object, the windows of the creation
// table in their order (the main window first, every other one hidden), and
// the message loop.
#include <QApplication>

#include "attributes/attribute_windows.h"
#include "model/effects_colours.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/folder_lock.h"
#include "render/region_preview.h"
#include "widgets/time_sections.h"
#include "widgets/wheel_guard.h"
#include "workspace/app_style.h"
#include "workspace/gui_notifier.h"
#include "workspace/hostlink.h"
#include "workspace/mainform.h"
#include "workspace/program_start.h"
#include "workspace/stop_signals.h"
#include "workspace/window_table.h"

// The program's file version, read back by the about box.
extern "C" __attribute__((used)) const char led_file_version[] = "FILEVERSION\x01=1.0.0.1\x02";

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(new app_style);
    guard_wheel(app);
    select_time_sections_on_click(app);

    // One copy per program folder, by any name of it; where no lock can be
    // had at all the program starts as it always did, and says so in its
    // log. A second copy has nothing to save: a stop signal ends it at its
    // message as usual.
    const plat::FolderLock running(plat::programFolder());
    if (running.state() == plat::FolderLock::State::Taken) {
        tell_second_copy(plat::programFolder());
        return 1;
    }

    catch_stop_signals();
    QApplication::setApplicationDisplayName(QStringLiteral("Brivane 2014"));

    host_args() = parse_host_arguments(QApplication::arguments().mid(1));

    static gui_notifier notifier;
    services().notifier = &notifier;

    // Previews take the attribute panel's part through a stand-in until the
    // panel exists, and again once it is gone.
    render::preview_panel_standin preview_panel;
    render::region_preview preview(preview_panel);
    render::install_region_preview(preview);

    const int rc = run_reporting_escapes([&] {
        register_workspace_windows();
        register_attribute_windows();
        create_registered_windows();
        if (auto* panel = created_window_as<render::preview_panel>(QStringLiteral("TForm3"))) preview.set_panel(*panel);
        notifier.set_owner(Form1);
        if (running.state() == plat::FolderLock::State::Unavailable) log_message(LOG_RED, running.error());
        if (Form1) {
            close_window_on_stop_signals(Form1);
            Form1->show();
        }
        return app.exec();
    });
    preview.set_panel(preview_panel);
    destroy_registered_windows();
    services().draw_window_preview = nullptr;  // the renderer ends with this scope
    return rc;
}
