/*
 * Gathers the small helpers the settings and transfer dialogs call: appending a coloured line to a
 * log pane, adding and toggling checkable program rows, a picker's minute of the day, log-line
 * formatting, and settings_target's lookup of the play list that goes with its record.
 */
#include "link/dialogs/dialog_helpers.h"

#include <QListWidget>
#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimeEdit>

#include "model/root.h"

void append_log_line(QTextEdit* pane, const QString& line, plat::WinColor colour, int line_limit) {
    QTextDocument* doc = pane->document();
    // A negative limit never clears the pane. With a limit of 500, a pane holding 501 blocks is
    // emptied entirely before the new line goes in.
    if (line_limit >= 0 && doc->blockCount() > line_limit) pane->clear();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(plat::toQColor(colour));
    // No new block is started in an empty document, so the first line is not preceded by a blank
    // line.
    if (!doc->isEmpty()) cursor.insertBlock();
    cursor.insertText(line, format);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void add_ticked_row(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

void toggle_all_rows(QListWidget* list) {
    bool all = true;
    // A single unticked row makes the double click tick every row. An empty list leaves all true,
    // and there is nothing to set.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked) all = false;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
}

play_list_struct* settings_target::card_play_list() const {
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    // The screen's list is returned only if its embedded card is the very record that card()
    // resolves to; a record given with set_card gets null.
    return list && &list->card == card() ? list : nullptr;
}

int picker_minutes(const QTimeEdit* picker) {
    const QTime t = picker->time();
    return t.hour() * 60 + t.minute();
}

namespace {
// The system's long time format without its time-zone part: the log's times
// are local and a zone name would only lengthen every line.
QString long_time_format(const QLocale& locale) {
    const QString f = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : f) {
        // Quoted text is copied unchanged. Only unquoted 't' characters are dropped, and
        // simplified() then removes the spaces they leave, so "HH:mm:ss t" becomes "HH:mm:ss".
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) out += c;
    }
    out = out.simplified();
    return out.isEmpty() ? QStringLiteral("HH:mm:ss") : out;
}
}  // namespace

QString format_log_line(const QDateTime& when, const QString& text) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), long_time_format(locale)) + QStringLiteral("  ") + text;
}
