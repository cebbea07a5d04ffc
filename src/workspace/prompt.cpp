// TForm5, the message log window.
#include "prompt.h"

#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ui_prompt.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QWidget(parent), ui(new Ui::TForm5) {
    ui->setupUi(this);
    // The log is drawn in the window's own colour.
    QPalette pal = ui->redt1->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    ui->redt1->setPalette(pal);
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    N1 = pm1->addAction(QStringLiteral("清除&"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TForm5::N1Click);
    connect(ui->redt1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm1->popup(ui->redt1->viewport()->mapToGlobal(at)); });
}

TForm5::~TForm5() {
    // Unhooks itself from the log service and the global pointer so later log calls never reach a
    // destroyed window.
    if (services().log == this) services().log = nullptr;
    if (Form5 == this) Form5 = nullptr;
    delete ui;
}

// A cleared document still has one empty block; empty_ makes that count as 0 lines.
int TForm5::line_count() const { return empty_ ? 0 : ui->redt1->document()->blockCount(); }

QString TForm5::line_text(int i) const { return ui->redt1->document()->findBlockByNumber(i).text(); }

plat::WinColor TForm5::line_colour(int i) const {
    const QTextBlock b = ui->redt1->document()->findBlockByNumber(i);
    QTextCursor c(b);
    // charFormat gives the format of the character before the cursor, so the cursor steps past the
    // line's first character.
    c.movePosition(QTextCursor::NextCharacter);
    return plat::fromQColor(c.charFormat().foreground().color());
}

void TForm5::log_message(plat::WinColor colour, const QString& text) {
    if (line_count() > kLogLineLimit) N1Click();
    QTextCursor c(ui->redt1->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    fmt.setForeground(plat::toQColor(colour));
    // After a clear the text goes into the document's existing empty block instead of a new one.
    if (!empty_) c.insertBlock();
    c.insertText(format_log_line(local_now(), text), fmt);
    empty_ = false;
    ui->redt1->setTextCursor(c);
    // Scrolls to the bottom so the newest line stays in view.
    ui->redt1->verticalScrollBar()->setValue(ui->redt1->verticalScrollBar()->maximum());
}

void TForm5::N1Click() {
    ui->redt1->clear();
    empty_ = true;
}
