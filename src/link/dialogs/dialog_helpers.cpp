#include "link/dialogs/dialog_helpers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimeEdit>

#include "widgets/deferred_work.h"

void set_enabled_tree(QWidget* widget, bool enabled) {
    if (!widget) return;
    widget->setEnabled(enabled);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setEnabled(enabled);
}

void bind_updown(QLineEdit* edit, QSpinBox* updown, int max_digits) {
    edit->setMaxLength(max_digits);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(max_digits)), edit));
    // The up-down shows its arrows only; the edit beside it holds the text.
    updown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    updown->setFixedWidth(18);
    // The up-downs sit in dialogs made hidden at start, and a style sheet
    // makes a widget a style of its own, which costs at creation.
    when_first_shown(updown, [updown] {
        updown->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
    });
    QObject::connect(updown, &QSpinBox::valueChanged, edit, [edit](int v) {
        const QString text = QString::number(v);
        if (edit->text() == text) return;
        edit->setText(text);
        emit edit->textEdited(text);
    });
    QObject::connect(edit, &QLineEdit::textChanged, updown, [updown](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        if (!ok || v < updown->minimum() || v > updown->maximum()) return;
        const QSignalBlocker block(updown);
        updown->setValue(v);
    });
}

void set_updown_text(QLineEdit* edit, QSpinBox* updown, const QString& text) {
    const QSignalBlocker block(updown);
    edit->setText(text);
}

void append_log_line(QTextEdit* pane, const QString& line, plat::WinColor colour, int line_limit) {
    QTextDocument* doc = pane->document();
    if (line_limit >= 0 && doc->blockCount() > line_limit) pane->clear();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(plat::toQColor(colour));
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
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked) all = false;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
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
