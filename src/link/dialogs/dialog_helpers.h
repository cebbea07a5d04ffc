#pragma once
// Small pieces the settings dialogs share: enabling a control with all its
// children, an edit paired with an up-down control, a coloured log line, the
// ticked program rows, a time picker's minute of the day, and the record and
// link a dialog acts on.
#include <QDateTime>
#include <QString>
#include <QTime>

#include "link/link_transport.h"
#include "platform/colour.h"

struct control_card_struct;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTextEdit;
class QTimeEdit;
class QWidget;

// Sets the enabled state of the widget and of every widget inside it.
void set_enabled_tree(QWidget* widget, bool enabled);

// Pairs a digits-only edit with the up-down control beside it: stepping the
// up-down writes its position into the edit; typing into the edit moves the
// up-down when the text is a number in its range. The edit may hold any
// digits up to max_digits (a value the up-down cannot show stays in the edit).
void bind_updown(QLineEdit* edit, QSpinBox* updown, int max_digits);
// Shows value in both without running the edit's change handlers twice.
void set_updown_text(QLineEdit* edit, QSpinBox* updown, const QString& text);

// "<system short date> <long time>  <text>".
QString format_log_line(const QDateTime& when, const QString& text);

// Appends one line in the colour, clearing the pane first when it holds more
// than line_limit lines, and scrolls to it.
void append_log_line(QTextEdit* pane, const QString& line, plat::WinColor colour, int line_limit = -1);

// The program lists of the sending and USB dialogs: a row added ticked, and
// the double click that ticks every row, or unticks them when all are.
void add_ticked_row(QListWidget* list, const QString& text);
void toggle_all_rows(QListWidget* list);

// hour * 60 + minute of the picker.
int picker_minutes(const QTimeEdit* picker);

// The record and the link a settings dialog works on: the ones it was given,
// else the current screen's record and the sending dialog's link.
class settings_target {
public:
    void set_card(control_card_struct* card) { card_ = card; }
    void set_link(link_context* link) { link_ = link; }

protected:
    control_card_struct* card() const { return card_ ? card_ : current_control_card(); }
    link_context* link() const { return link_ ? link_ : current_link(); }

private:
    control_card_struct* card_ = nullptr;
    link_context* link_ = nullptr;
};
