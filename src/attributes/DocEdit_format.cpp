// The text editor's formatting: the tool controls apply to the selection (or
// to what is typed next), and follow the style at the caret.
#include <QTextBlock>
#include <QWheelEvent>

#include "DocEdit.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "platform/keystate.h"
#include "platform/richtext/document.h"
#include "platform/richtext/text_limits.h"
#include "render/text_documents.h"
#include "ui_DocEdit.h"

namespace {
constexpr char kPictureFilter[] = "Graphics|*.bmp;*.wmf;*.emf;*.ico;*.jpg;*.gif;*.png|All Files|*.*";
}

// The focus stays where the operator put it: a format applied from a box
// being typed into must not send the next key into the document.
void TForm7::apply_char_format(const QTextCharFormat& format) { ui->rve1->mergeCurrentCharFormat(format); }

void TForm7::btn_bClick() {
    if (style_sync_flag_) return;
    QTextCharFormat f;
    if (sender() == ui->btn_b) f.setFontWeight(ui->btn_b->isChecked() ? QFont::Bold : QFont::Normal);
    if (sender() == ui->btn_i) f.setFontItalic(ui->btn_i->isChecked());
    if (sender() == ui->btn_u) f.setFontUnderline(ui->btn_u->isChecked());
    apply_char_format(f);
}

void TForm7::btn_alignClick() {
    if (style_sync_flag_) return;
    // One alignment at a time; none pressed means justified.
    for (QToolButton* b : {ui->btn_left, ui->btn_center, ui->btn_right})
        if (b != sender()) b->setChecked(false);
    apply_block_format(1);
}

void TForm7::apply_block_format(int code) {
    QTextBlockFormat f;
    if (code == 1) {
        Qt::Alignment a = Qt::AlignJustify;
        if (ui->btn_left->isChecked()) a = Qt::AlignLeft;
        if (ui->btn_right->isChecked()) a = Qt::AlignRight;
        if (ui->btn_center->isChecked()) a = Qt::AlignHCenter;
        f.setAlignment(a | Qt::AlignAbsolute);
    } else {
        richtext::setLineSpacing(f, ui->ud_lp->value());
    }
    QTextCursor c = ui->rve1->textCursor();
    c.mergeBlockFormat(f);
}

void TForm7::cbb_font_nameChange(int index) {
    if (index < 0 || style_sync_flag_) return;
    pending_font_name_ = ui->cbb_font_name->itemText(index);
    QTextCharFormat f;
    f.setFontFamilies({pending_font_name_});
    apply_char_format(f);
    richtext::mapDocumentFonts(ui->rve1->document());
}

void TForm7::edt_font_sizeChange() {
    // The box gives whole sizes within 1..256, typed ones once complete.
    if (style_sync_flag_) return;
    pending_font_size_ = ui->ud_font_size->value();
    QTextCharFormat f;
    f.setFontPointSize(pending_font_size_);
    apply_char_format(f);
}

void TForm7::cbb_colorChange(int index) {
    if (style_sync_flag_ || index < 0) return;
    pending_text_color_ = colour_of_item(index);
    QTextCursor c = ui->rve1->textCursor();
    // The horizontal line at the caret takes the colour, not the text.
    QTextCursor at = c;
    if (!at.hasSelection()) at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (at.hasSelection() && at.selectedText().size() == 1 && richtext::isHorizontalLine(at.charFormat())) {
        at.setCharFormat(richtext::horizontalLineFormat(pending_text_color_, 1));
        return;
    }
    QTextCharFormat f;
    f.setForeground(plat::toQColor(pending_text_color_));
    apply_char_format(f);
}

void TForm7::edt_lpChange() {
    const int p = ui->ud_lp->value();
    ui->edt_lp->setText(render::line_spacing_text(p));
    if (!style_sync_flag_) apply_block_format(5);
}

void TForm7::rve1CurTextStyleChanged() {
    const richtext::CharInfo info = richtext::charInfo(ui->rve1->document(), ui->rve1->currentCharFormat(), 0x0000FF);
    style_sync_flag_ = true;
    select_text(ui->cbb_font_name, info.fontName);
    ui->ud_font_size->setValue(info.size);
    ui->btn_b->setChecked(info.bold);
    ui->btn_i->setChecked(info.italic);
    ui->btn_u->setChecked(info.underline);
    if (ui->cbb_color->count() > 0)
        ui->cbb_color->setCurrentIndex(render::palette_item_of(info.colour, ui->cbb_color->count()));
    style_sync_flag_ = false;
}

void TForm7::rve1CurParaStyleChanged() {
    const QTextBlockFormat f = ui->rve1->textCursor().blockFormat();
    // Every key moves the caret, mostly within the paragraph shown.
    if (shown_paragraph_ == f) return;
    shown_paragraph_ = f;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    style_sync_flag_ = true;
    ui->btn_left->setChecked(a == Qt::AlignLeft || a == (Qt::AlignLeft | Qt::AlignAbsolute));
    ui->btn_center->setChecked(a & Qt::AlignHCenter);
    ui->btn_right->setChecked(a == Qt::AlignRight || a == (Qt::AlignRight | Qt::AlignAbsolute));
    ui->ud_lp->setValue(richtext::lineSpacing(f));
    ui->edt_lp->setText(render::line_spacing_text(ui->ud_lp->value()));
    style_sync_flag_ = false;
}

void TForm7::N_pictureClick() {
    const file_choice chosen = choose_doc_file(choose_file, this, QString::fromUtf8(kPictureFilter), dialog_mode::open);
    if (chosen.path.isEmpty()) return;
    QString refusal;
    if (edit_within(richtext::kMaxOpenCharacters,
                    [&](QTextCursor& c, QString*) { return richtext::insertPictureFile(c, chosen.path); }, &refusal))
        return;
    if (refusal.isEmpty())
        error_box(QStringLiteral("Cannot insert '") + chosen.path + QStringLiteral("'"), QStringLiteral("Error"));
    else
        message_box(refusal);
}

void TForm7::N_lineClick() {
    QString refusal;
    const auto line = [](QTextCursor& c, QString*) {
        richtext::insertHorizontalLine(c, std::nullopt, 1);
        return true;
    };
    if (!edit_within(richtext::kMaxOpenCharacters, line, &refusal)) message_box(refusal);
}

bool TForm7::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->rve1 && e->type() == QEvent::FocusOut) flush_typing();
    // The caret and the selection are where the press and the moves put them.
    if (watched == ui->rve1->viewport() && e->type() == QEvent::MouseButtonRelease) rve1RVMouseUp();
    if (watched == ui->rve1->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        // The left Ctrl key, the right one and the left Alt key up, steps the font size.
        if (plat::left_ctrl_down() && !plat::right_ctrl_down() && !plat::left_alt_down()) {
            const int delta = w->angleDelta().y();
            if (delta != 0) ui->ud_font_size->setValue(ui->ud_font_size->value() + (delta > 0 ? 1 : -1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
