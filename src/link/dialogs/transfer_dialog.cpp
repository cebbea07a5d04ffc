#include "link/dialogs/transfer_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "link/link_context.h"
#include "model/services.h"

// Once the window it belongs to has closed, the program is ending.
bool transfer_dialog::transfer_runs() const {
    const link_context* link = transfer_link();
    const QWidget* owner = parentWidget();
    return link && link_in_use(*link) && !(owner && !owner->isVisible());
}

bool transfer_dialog::refuse_close_during_transfer() const {
    if (!transfer_runs()) return false;
    message_box(ledlink::text_busy_closing());
    return true;
}

bool transfer_dialog::close_query() { return !refuse_close_during_transfer(); }

void transfer_dialog::closeEvent(QCloseEvent* event) {
    if (!close_query()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::reject();  // ends a modal run
}

// Escape is the operator's close, and is told why it is refused.
void transfer_dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void transfer_dialog::reject() {
    if (!transfer_runs()) close();
}
