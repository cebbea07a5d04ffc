#include "widgets/text_boxes.h"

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

}  // namespace

text_box::text_box(QWidget* parent) : QTextEdit(parent) { setDocument(new richtext::TextDocument(this)); }

richtext::PasteRules text_box::paste_rules() const {
    richtext::PasteRules r = rules_;
    r.typing = richtext::charInfo(document(), currentCharFormat(), kNormalTextColour);
    r.tableCells = std::max(0, richtext::kMaxTableCells - richtext::documentTableCells(document()));
    const QTextCursor c = textCursor();
    r.characterLimit = character_limit();
    r.maxCharacters = richtext::charactersLeft(document(), r.characterLimit, c.selectionEnd() - c.selectionStart());
    return r;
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
    if (!refusal.isEmpty())
        QMetaObject::invokeMethod(this, [this, refusal] { emit paste_refused(refusal); }, Qt::QueuedConnection);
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

void plain_text_box::insertFromMimeData(const QMimeData* source) {
    if (holds_anything(source)) QPlainTextEdit::insertFromMimeData(source);
}
