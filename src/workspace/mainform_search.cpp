// The main window's search command (menu and tool button) and the
// play-control items, which the search dialog's pop-up runs as well.
#include "link/dialogs/search.h"
#include "link/play_control.h"
#include "mainform.h"
#include "ui_mainform.h"
#include "window_table.h"

void TForm1::bind_search_commands() {
    connect(ui->N16, &QAction::triggered, this, &TForm1::N16Click);
    connect(ui->btn_search, &QAction::triggered, this, &TForm1::sbtn_searchClick);
    for (QAction* a : ui->N19->actions())
        if (!a->isSeparator()) connect(a, &QAction::triggered, this, &TForm1::N21Click);
}

void TForm1::N16Click() {
    if (auto* dialog = created_window_as<TForm14>(QStringLiteral("TForm14"))) dialog->exec();
}

void TForm1::sbtn_searchClick() { N16Click(); }

// Sends the item's tag as the play-control code to the current screen's
// controller; the transport reports a failure.
void TForm1::N21Click() {
    auto* item = qobject_cast<QAction*>(sender());
    link_context* link = current_link();
    if (!item || !link) return;
    send_play_control(*link, item->property("tag").toInt());
}
