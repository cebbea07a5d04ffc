/*
 * Shows the notifier's message, error and question boxes through one helper that builds a modal
 * QMessageBox with plain text, an optional default button and a spacer as wide as its title bar
 * needs, runs it and returns the button pressed. The notifier methods differ only in icon, buttons
 * and default; a confirmation is true only when Ok was pressed. The input box goes to the shared
 * input_box with the same owner.
 */
#include "gui_notifier.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>

#include "inputbox.h"

namespace {

// Returns the exec() result, which is the standard button that closed the box.
int run_box(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, QString(), buttons, owner);
    // Messages name projects, files and controllers: shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    // Called after the text and buttons are set, because the spacer goes below the grid's rows and
    // spans its columns as they stand then.
    make_room_for_title(box);
    return box.exec();
}

}  // namespace

// As Qt's X11 windows form it (QPlatformWindow::formatWindowTitle).
QString shown_window_title(const QString& title) {
    const QString program = QGuiApplication::applicationDisplayName();
    // With display name "Editor", title "Save" becomes "Save — Editor", "Editor" stays as it is,
    // and an empty title gives "Editor".
    if (!program.isEmpty() && !title.endsWith(program))
        return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
    // Without a display name, an empty title falls back to the application name.
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

int title_room(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);
    // With a line height of 16 pixels, 128 pixels are added to the bold title's advance.
    const QFontMetrics metrics(font);
    // The icon and the three buttons of the title bar, with their margins.
    return metrics.horizontalAdvance(shown_window_title(window.windowTitle())) + 8 * metrics.height();
}

void make_room_for_title(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // A zero-height spacer in a new bottom row, spanning every column, so the grid cannot become
    // narrower than the title room.
    grid->addItem(new QSpacerItem(title_room(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void gui_notifier::message_box(const QString& text, const QString& caption) {
    run_box(owner_, QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
}

void gui_notifier::error_box(const QString& text, const QString& caption) {
    run_box(owner_, QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

bool gui_notifier::confirm(const QString& text, const QString& caption) {
    // Cancel, Escape or closing the box all count as refusal.
    return run_box(owner_, QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool gui_notifier::confirm_warning(const QString& text, const QString& caption) {
    // Cancel is the default, so pressing Enter does not accept a warning.
    return run_box(owner_, QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                   QMessageBox::Cancel) == QMessageBox::Ok;
}

bool gui_notifier::input_box(const QString& caption, const QString& prompt, QString* value) {
    // Qualified with :: so that the free function is called and not this method.
    return ::input_box(owner_, caption, prompt, kInputHidden, value);
}
