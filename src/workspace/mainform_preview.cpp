// The main window's preview, stop, send and USB commands: the current
// screen's play files are written (with the progress window up while they
// are) and handed to the preview player or listed in the sending or the USB
// dialog. A write,
// pack or measure that fails has shown its message and ends the command, and
// so does a run the operator stopped from the progress window: no player
// starts, no dialog opens, so nothing of an earlier or a stopped run is shown
// or sent in its place. Content files written without their content are named
// in one message before the player starts or the dialog opens.
#include "link/dialogs/device_list.h"
#include "link/dialogs/usb_save.h"
#include "mainform.h"
#include "model/Struct.h"
#include "platform/codepage.h"
#include "player_process.h"
#include "render/generation.h"
#include "ui_mainform.h"
#include "warn.h"
#include "window_table.h"

void TForm1::sbtn_playClick() {
    screen_struct* screen = current_screen();
    if (!screen) return;
    commit_pending_edits();
    QString play_file;
    const bool written =
        run_with_progress(Form6, this, [&] { return render::write_current_program(*screen, &play_file); });
    if (!written || play_file.isEmpty()) return;
    render::tell_files_not_written();
    if (!player_) player_ = new preview_player(this);
    player_->ask_to_quit();
    player_->start(play_file, pm_play_tag);
}

void TForm1::sbtn_stopClick() {
    if (player_) player_->ask_to_quit();
}

void TForm1::sbtn_sendClick() {
    auto* dialog = created_window_as<TForm9>(QStringLiteral("TForm9"));
    screen_struct* screen = current_screen();
    if (!dialog || !screen || !screen->play_list) return;
    ui->btn_send->setEnabled(false);
    commit_pending_edits();
    dialog->clear_rows();
    QList<render::bundle_row> rows;
    const bool written = run_with_progress(Form6, this, [&] { return render::write_screen_bundles(*screen, &rows); });
    if (written) {
        render::tell_files_not_written();
        for (const render::bundle_row& row : rows) dialog->add_row(row.program_name, row.size);
        dialog->exec();
    }
    ui->btn_send->setEnabled(true);
}

// As Send, but the total gauge counts the programs alone and opens at 2, and
// the names go through the system code page as the controller will see them.
void TForm1::sbtn_usbClick() {
    auto* dialog = created_window_as<TForm13>(QStringLiteral("TForm13"));
    screen_struct* screen = current_screen();
    if (!dialog || !screen || !screen->play_list) return;
    commit_pending_edits();
    dialog->clear_rows();
    QList<render::bundle_row> rows;
    const int count = screen->play_list->program_count;
    const bool written =
        run_with_progress(Form6, this, [&] { return render::write_screen_bundles(*screen, &rows, count, 2); });
    if (!written) return;
    render::tell_files_not_written();
    for (const render::bundle_row& row : rows)
        dialog->add_row(plat::fromSystemLossy(plat::toSystemLossy(row.program_name)), row.size);
    dialog->exec();
}
