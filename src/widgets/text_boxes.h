#pragma once
// Text edits for every box the operator types into. Qt 6.4's text control
// crashes when it is handed clipboard or drop data that holds no format at
// all, which is what an empty X clipboard or selection gives; such data
// inserts nothing here.
#include <QPlainTextEdit>
#include <QTextEdit>

class text_box : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

class plain_text_box : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
