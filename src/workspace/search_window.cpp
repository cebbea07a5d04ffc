// The search dialog's place in the creation table: made after the main
// window, with the main window's settings menu copied into its pop-up.
#include <QMenu>

#include "link/dialogs/net_setting.h"
#include "link/dialogs/search.h"
#include "mainform.h"
#include "window_table.h"

void register_search_window() {
    register_window(
        13, QStringLiteral("TForm14"),
        [] {
            auto* search = new TForm14(Form1);
            if (QMenu* settings = Form1 ? Form1->menu(QStringLiteral("N2")) : nullptr)
                search->FormCreate(settings->actions());
            search->workspace = &workspace_screen_targets;
            search->set_network_dialog([] { return created_window_as<TForm16>(QStringLiteral("TForm16")); });
            search->set_controller_program_opener(&open_controller_program_dialog);
            return static_cast<QWidget*>(search);
        },
        [](QWidget* w) {
            if (auto* search = qobject_cast<TForm14*>(w)) search->load_captions();
        });
}
