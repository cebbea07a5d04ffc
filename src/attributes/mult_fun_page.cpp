/*
 * Binds the multi-function page's two memos, font combo and size spin to the edited region's
 * template, glyph list, font name and size. load fills them under the loading guard, and each memo
 * change clips the text to its limit, stores it in the region and redraws. The line-number label
 * is rebuilt from the glyph memo's first visible block whenever that memo's text, cursor or scroll
 * position changes.
 */
#include "mult_fun_page.h"

#include <QScrollBar>
#include <QTextBlock>

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "ui_mult_fun_page.h"

namespace {

// The memos show stored CR LF and lone CR line ends as plain line breaks.
QString memo_text(const QString& stored) {
    // CR LF is replaced first so it becomes one break, not two: "a\r\nb\rc" becomes "a\nb\nc".
    return QString(stored)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

mult_fun_page::mult_fun_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_mult_fun>()) {
    ui->setupUi(this);
    fill_font_list(ui->cbb_mfun_font);
    // The label shares the memo's font so each number lines up with its memo line.
    ui->lbl_str_no->setFont(ui->mmo_custom_strings->font());
    // No wrapping keeps one visual line per block, so block numbers stay in step with the label.
    ui->mmo_custom_strings->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ui->mmo_custom_time, &QPlainTextEdit::textChanged, this, &mult_fun_page::mmo_custom_timeChange);
    connect(ui->mmo_custom_strings, &QPlainTextEdit::textChanged, this, &mult_fun_page::mmo_custom_stringsChange);
    connect(ui->mmo_custom_strings, &QPlainTextEdit::cursorPositionChanged, this,
            &mult_fun_page::mmo_custom_stringsClick);
    // Scrolling changes the first visible block, so the numbers are rebuilt from the scroll bar.
    connect(ui->mmo_custom_strings->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &mult_fun_page::mmo_custom_stringsMouseUp);
    connect(ui->cbb_mfun_font, &QComboBox::activated, this, &mult_fun_page::cbb_mfun_fontChange);
    connect(ui->ud_mfun_size, &QSpinBox::valueChanged, this, &mult_fun_page::edt_mfun_sizeChange);
}

mult_fun_page::~mult_fun_page() = default;

void mult_fun_page::form_show() { refill_font_list(ui->cbb_mfun_font); }

void mult_fun_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    select_text(ui->cbb_mfun_font, w->Font_Name.str());
    ui->ud_mfun_size->setValue(w->Font_Size);
    ui->mmo_custom_time->setPlainText(memo_text(w->Custom_Com.str()));
    ui->mmo_custom_strings->setPlainText(memo_text(w->Custom_Str.str()));
    // Numbered after the text is set so the label matches the loaded lines.
    number_lines();
}

void mult_fun_page::mmo_custom_timeChange() {
    window_struct* w = edited();
    if (!w) return;
    w->Custom_Com = clip_memo(ui->mmo_custom_time, glyph::kTemplateLimit);
    redraw(w);
}

void mult_fun_page::mmo_custom_stringsChange() {
    // Numbered both before and after storing, because clipping can shorten the memo.
    number_lines();
    window_struct* w = edited();
    if (!w) return;
    w->Custom_Str = clip_memo(ui->mmo_custom_strings, glyph::kGlyphListLimit);
    number_lines();
    redraw(w);
}

void mult_fun_page::mmo_custom_stringsClick() { number_lines(); }
void mult_fun_page::mmo_custom_stringsMouseUp() { number_lines(); }

QString mult_fun_page::line_numbers() const { return ui->lbl_str_no->text(); }

void mult_fun_page::number_lines() {
    QPlainTextEdit* m = ui->mmo_custom_strings;
    // The block at the viewport's top-left is the first one numbered.
    const int first = m->cursorForPosition(QPoint(0, 0)).blockNumber();
    QStringList numbers;
    // Zero-based and three digits wide: block 7 shows "007".
    for (int i = first; i < m->blockCount(); ++i) numbers << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    ui->lbl_str_no->setText(numbers.join(QLatin1Char('\n')));
}

void mult_fun_page::cbb_mfun_fontChange() { font_chosen(ui->cbb_mfun_font); }
void mult_fun_page::edt_mfun_sizeChange() { size_changed(ui->ud_mfun_size); }
