#include "widgets/text_boxes.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>

#include "platform/richtext/rtf.h"
#include "platform/richtext/table_ops.h"
#include "platform/richtext/text_document.h"
#include "platform/richtext/text_limits.h"

namespace {

bool holds_anything(const QMimeData* source) { return source && !source->formats().isEmpty(); }

// Text without a colour of its own is drawn as normal text is, red.
constexpr plat::WinColor kNormalTextColour = plat::clRed;

// The characters the text control inserts for a key, as it decides: a
// paragraph's or a line's end, or the key's text when it is input (not a
// Ctrl shortcut such as Ctrl+V, which pastes).
qsizetype typed_characters(const QKeyEvent* e) {
    if (e->matches(QKeySequence::InsertParagraphSeparator) || e->matches(QKeySequence::InsertLineSeparator))
        return 1;
    const QString text = e->text();
    if (text.isEmpty()) return 0;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format) return text.size();
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m == Qt::ControlModifier || m == (Qt::ShiftModifier | Qt::ControlModifier)) return 0;
    const bool input = c.isPrint() || c.category() == QChar::Other_PrivateUse || c == QLatin1Char('\t') ||
                       (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
    return input ? text.size() : 0;
}

}  // namespace

text_box::text_box(QWidget* parent) : QTextEdit(parent) { setDocument(new richtext::TextDocument(this)); }

richtext::PasteRules text_box::paste_rules() const {
    richtext::PasteRules r = rules_;
    r.typing = richtext::charInfo(document(), currentCharFormat(), kNormalTextColour);
    r.tableCells = std::max(0, richtext::kMaxTableCells - richtext::documentTableCells(document()));
    // Text dragged within the box is the operator's own, moved or copied.
    r.characterLimit = drag_within_ ? richtext::kMaxOpenCharacters : character_limit();
    r.maxCharacters = richtext::charactersLeft(document(), r.characterLimit, replaced_characters());
    return r;
}

qsizetype text_box::replaced_characters() const {
    const QTextCursor c = textCursor();
    return c.hasComplexSelection() ? 0 : c.selectionEnd() - c.selectionStart();
}

qsizetype text_box::character_limit() const {
    return rules_.target == richtext::PasteTarget::Subtitle ? richtext::kMaxSubtitleCharacters
                                                            : richtext::kMaxDocumentCharacters;
}

bool text_box::canInsertFromMimeData(const QMimeData* source) const {
    // Asked on every move of a drag: the target alone decides.
    return holds_anything(source) && richtext::canPaste(*source, rules_);
}

void text_box::insertFromMimeData(const QMimeData* source) {
    if (!holds_anything(source) || isReadOnly()) return;
    QString refusal;
    const std::unique_ptr<richtext::TextDocument> pasted = richtext::pastedDocument(*source, paste_rules(), &refusal);
    // Told once the paste or the drop is over: a box opened inside a drop
    // would hold the program that dragged.
    if (!refusal.isEmpty()) tell(refusal);
    if (!pasted) return;
    QTextCursor c = textCursor();
    richtext::insertDocument(c, *pasted);
    setTextCursor(c);
    ensureCursorVisible();
}

QMimeData* text_box::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor selection = textCursor();
    const QTextDocumentFragment fragment = selection.selection();
    if (fragment.isEmpty()) return data;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    data->setData(QStringLiteral("text/rtf"), richtext::writeRtf(richtext::selectedDocument(selection).get()));
    return data;
}

void text_box::dropEvent(QDropEvent* e) {
    // The text control takes a moved selection out before it inserts it.
    drag_within_ = e->source() == this || e->source() == viewport();
    QTextEdit::dropEvent(e);
    drag_within_ = false;
}

void text_box::keyPressEvent(QKeyEvent* e) {
    const qsizetype typed = isReadOnly() ? 0 : typed_characters(e);
    if (typed > 0 && !may_type(typed)) return e->accept();
    QTextEdit::keyPressEvent(e);
}

void text_box::inputMethodEvent(QInputMethodEvent* e) {
    if (isReadOnly() || e->commitString().isEmpty() || may_type(e->commitString().size()))
        return QTextEdit::inputMethodEvent(e);
    // What is being composed stays; the text committed is refused.
    if (e->preeditString().isEmpty()) return e->accept();
    QInputMethodEvent composing(e->preeditString(), e->attributes());
    QTextEdit::inputMethodEvent(&composing);
}

bool text_box::may_type(qsizetype typed) {
    if (typed <= richtext::charactersLeft(document(), richtext::kMaxOpenCharacters, replaced_characters()))
        return true;
    tell(richtext::tooMuchTextToOpen());
    return false;
}

void text_box::tell(const QString& why) {
    if (pending_.contains(why)) return;
    pending_ << why;
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            pending_.removeOne(why);
            emit refused(why);
        },
        Qt::QueuedConnection);
}

void plain_text_box::insertFromMimeData(const QMimeData* source) {
    if (holds_anything(source)) QPlainTextEdit::insertFromMimeData(source);
}
