#pragma once
// Text edits for every box the operator types into. Qt 6.4's text control
// crashes when it is handed clipboard or drop data that holds no format at
// all, which is what an empty X clipboard or selection gives; such data
// inserts nothing here.
//
// What the rich box takes from a paste or a drop is made fit for it first
// (richtext/paste.h): its target (the subtitle's text only, or the editor's
// tables and checked pictures), the colours of its palette, the faces of the
// font list, sizes of 1 to 256, and the typing format at the caret for text
// without its own. Its document loads nothing by itself (TextDocument). A
// copy puts the selection on the clipboard as RTF too, pictures included, so
// that a paste into another document keeps them. A paste or a drop takes the
// box no further than its target's region can send (text_limits.h): beyond
// that it is refused (typing may go on; Send names the length and the
// limit), and so is a file name that names no regular file.
// Typing, and text dragged within the box, go on past that, up to what the
// program opens again (kMaxOpenCharacters): a key, an input method's text or
// a drag that would take the document beyond it is refused, so that every
// document and subtitle the program writes opens again in full (a selection
// moved in a long document is not lost). refused tells why, from the event
// loop once the paste, the drop or the key is over (one refusal pending at a
// time, however often a held key repeats), for the box's owner to show.
#include <QPlainTextEdit>
#include <QTextEdit>
#include <vector>

#include "platform/richtext/paste.h"

class text_box : public QTextEdit {
    Q_OBJECT
public:
    explicit text_box(QWidget* parent = nullptr);

    void set_paste_target(richtext::PasteTarget target) { rules_.target = target; }
    // An empty palette keeps pasted colours as they are.
    void set_paste_palette(std::vector<plat::WinColor> palette) { rules_.palette = std::move(palette); }
    // The rules a paste at the caret follows now.
    richtext::PasteRules paste_rules() const;
    // How far a paste or a drop from elsewhere takes the box: what its
    // target's region sends.
    qsizetype character_limit() const;

    // The characters that text typed or pasted at the caret removes: the
    // selection, or none when it is a range of table cells (whose cells stay).
    qsizetype replaced_characters() const;

signals:
    // Why a paste, a drop or a key was refused, one line for each thing refused.
    void refused(const QString& why);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    // Whether `typed` characters in place of the selection keep the document
    // within what the program opens; else the refusal is told.
    bool may_type(qsizetype typed);
    void tell(const QString& why);

    richtext::PasteRules rules_;
    QStringList pending_;  // refusals told once the event loop runs
    bool drag_within_ = false;
};

class plain_text_box : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
