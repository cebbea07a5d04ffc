#pragma once
// Small pieces the settings dialogs share: a coloured log line, the ticked
// program rows, a time picker's minute of the day, and the record and link a
// dialog acts on. Enabling a control with all its children is the widgets
// layer's, shared with the attribute panel.
#include <QDateTime>
#include <QString>
#include <QTime>

#include "link/link_context.h"
#include "platform/colour.h"
#include "widgets/enabled_tree.h"

struct control_card_struct;
struct play_list_struct;
class QListWidget;
class QTextEdit;
class QTimeEdit;
class QWidget;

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
    // The programs that go with the record: the current screen's when the
    // record is that screen's, none for a record given on its own.
    play_list_struct* card_play_list() const;

private:
    control_card_struct* card_ = nullptr;
    link_context* link_ = nullptr;
};
