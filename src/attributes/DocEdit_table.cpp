// TForm7's table commands: the insert-table dialog, the table tool bar and
// menu (by tag), the cell border colour, the spreadsheet import, and the
// table controls following the caret.
#include <QInputDialog>
#include <QMenu>
#include <QTextEdit>

#include "DocEdit.h"
#include "ImportXlsForm.h"
#include "NewTableForm.h"
#include "SplitTable.h"
#include "model/services.h"
#include "platform/richtext/table_ops.h"
#include "platform/richtext/text_limits.h"
#include "render/text_documents.h"
#include "ui_DocEdit.h"

namespace {

// The controls of the tags that need a selection (1 to 6, 13 to 15).
constexpr int kSelectionTags[] = {1, 2, 3, 4, 5, 6, 13, 14, 15};

}  // namespace

// Fills the table menu: insert and import first, then the row, column and merge actions, then a
// split submenu. The submenu's own action is kept in split_menu_ so that enable_table_controls can
// enable or disable the whole submenu at once.
void TForm7::build_table_menu(QMenu* table) {
    table->addActions({ui->N_insert_table, ui->N_import_xls});
    table->addSeparator();
    table->addActions(
        {ui->N_add_top, ui->N_add_bottom, ui->N_add_left, ui->N_add_right, ui->N_del_row, ui->N_del_col, ui->N_merge});
    QMenu* split = table->addMenu(QStringLiteral(u"拆分单元格&"));
    split->setObjectName(QStringLiteral("N_split_menu"));
    split->addActions({ui->N_split_cols, ui->N_split_rows, ui->N_split});
    split_menu_ = split->menuAction();
}

// Three controls lead to btn_tableClick: the tool button and two menu actions. Table commands are
// wired by their "tag" property, and the caret's moves drive enable_table_controls.
void TForm7::connect_table_controls() {
    connect(ui->btn_table, &QToolButton::clicked, this, &TForm7::btn_tableClick);
    connect(ui->N_insert_table, &QAction::triggered, this, &TForm7::btn_tableClick);
    connect(ui->N_table_insert, &QAction::triggered, this, &TForm7::btn_tableClick);
    connect(ui->N_import_xls, &QAction::triggered, this, &TForm7::N_import_xlsClick);
    // Only tool buttons carrying a "tag" property are table commands. table_commandClick reads
    // that property back to pick the command.
    for (QToolButton* b : ui->tlb_table->findChildren<QToolButton*>())
        if (b->property("tag").isValid()) connect(b, &QToolButton::clicked, this, &TForm7::table_commandClick);
    // Searches every action of the whole form, not just the table menu. Any tagged action anywhere
    // in the editor runs table_command, and table_action searches the same set.
    for (QAction* a : findChildren<QAction*>())
        if (a->property("tag").isValid()) connect(a, &QAction::triggered, this, &TForm7::table_commandClick);
    // activated is emitted only on the operator's choice, not on setCurrentIndex from code. So
    // rve1RVMouseUp setting the box does not run this slot.
    connect(ui->cbb_table_color, &QComboBox::activated, this, &TForm7::cbb_table_colorChange);
    connect(ui->chk_table_color, &QCheckBox::clicked, this, &TForm7::chk_table_colorClick);
    connect(ui->rve1, &QTextEdit::cursorPositionChanged, this, &TForm7::enable_table_controls);
}

// When run_dialog is set, that function answers the dialog in place of exec(). Either way the
// caller reads the dialog's ok_flag() afterwards.
void TForm7::run_modal(QDialog* dialog) {
    if (run_dialog)
        run_dialog(dialog);
    else
        dialog->exec();
}

// Does nothing when the dialog does not exist or the editor is read-only. The insert runs through
// edit_within, so a table that would take the document past kMaxOpenCharacters is undone. An empty
// error shows no message.
void TForm7::btn_tableClick() {
    if (!NewTable || ui->rve1->isReadOnly()) return;
    run_modal(NewTable);
    if (!NewTable->ok_flag()) return;
    const richtext::NewTableOptions options = NewTable->options();
    QString error;
    const auto insert = [&](QTextCursor& c, QString* why) { return richtext::insertNewTable(c, options, why); };
    if (!edit_within(richtext::kMaxOpenCharacters, insert, &error) && !error.isEmpty()) message_box(error);
}

// The sender's "tag" picks the command. A direct call with no sender does nothing.
void TForm7::table_commandClick() {
    if (QObject* s = sender()) table_command(s->property("tag").toInt());
}

// Prefills "2" and returns false on cancel, so the command is not run. ask_text, when set,
// replaces the input dialog.
bool TForm7::ask_split_count(int tag, richtext::TableCommandArgs* args) {
    const bool columns = tag == richtext::SplitIntoColumns;
    QString text = QStringLiteral("2");
    const QString caption = columns ? QStringLiteral(u"按列拆分") : QStringLiteral(u"按行拆分");
    const QString prompt = columns ? QStringLiteral(u"列数:") : QStringLiteral(u"行数:");
    if (ask_text) {
        if (!ask_text(caption, prompt, &text)) return false;
    } else {
        bool ok = false;
        text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (!ok) return false;
    }
    (columns ? args->splitColumns : args->splitRows) = richtext::splitCount(text);
    return true;
}

// Does nothing when the editor is read-only or the caret is outside a table. Extra arguments are
// gathered per tag: a typed split count, the split dialog's counts, or the border colour from the
// colour controls. The command then runs as one undo step through edit_within.
void TForm7::table_command(int tag) {
    if (ui->rve1->isReadOnly() || !richtext::tableAtCursor(ui->rve1->textCursor())) return;
    richtext::TableCommandArgs args;
    if (tag == richtext::SplitIntoColumns || tag == richtext::SplitIntoRows) {
        if (!ask_split_count(tag, &args)) return;
    } else if (tag == richtext::SplitByDialog) {
        // A missing or cancelled split dialog runs nothing.
        if (!SplitFm) return;
        run_modal(SplitFm);
        if (!SplitFm->ok_flag()) return;
        // The counts are kept in split_cols_ and split_rows_ as well as passed in args.
        split_cols_ = SplitFm->cols();
        split_rows_ = SplitFm->rows();
        args.splitColumns = split_cols_;
        args.splitRows = split_rows_;
    } else if (tag == richtext::BorderColour) {
        args.borderColour = table_border_colour();
    }
    QString error;
    const auto run = [&](QTextCursor& c, QString* why) { return richtext::runTableCommand(c, tag, args, why); };
    // On failure the controls are left as they were, and a message appears only when the command
    // gave a reason.
    if (!edit_within(richtext::kMaxOpenCharacters, run, &error)) {
        if (!error.isEmpty()) message_box(error);
        return;
    }
    // A command that succeeded may have changed the cells or the selection, so the controls are
    // checked again.
    enable_table_controls();
}

// Returns 0 when the check box is ticked or no item is chosen. Otherwise it returns the chosen
// item's palette colour, given the item count. rve1RVMouseUp ticks the box for a border colour of
// 0, so the two stay in step.
plat::WinColor TForm7::table_border_colour() const {
    const int index = ui->cbb_table_color->currentIndex();
    if (ui->chk_table_color->isChecked() || index < 0) return 0;
    return render::palette_item_colour(index, ui->cbb_table_color->count());
}

// Choosing a colour unticks the box first, so table_border_colour returns the item's colour. Guard
// 85 stops chk_table_colorClick from running the command a second time.
void TForm7::cbb_table_colorChange(int) {
    table_color_guard_ = 85;
    ui->chk_table_color->setChecked(false);
    table_command(richtext::BorderColour);
    table_color_guard_ = 0;
}

void TForm7::chk_table_colorClick() {
    // Runs only when the box is clicked outside the code paths that set it under guard 85.
    if (table_color_guard_ != 85) table_command(richtext::BorderColour);
}

// The path is handed to the dialog, which lists the sheets when shown. After OK the sheet is taken
// out of the dialog (take_sheet empties it), checked against the room left, and inserted as a
// table at the caret.
void TForm7::N_import_xlsClick() {
    const file_choice chosen = choose_doc_file(choose_file, this, QStringLiteral("Xls File|*.xls"), dialog_mode::open);
    if (chosen.path.isEmpty() || !ImportXlsFrm) return;
    ImportXlsFrm->set_path(chosen.path);
    run_modal(ImportXlsFrm);
    if (!ImportXlsFrm->ok_flag()) return;
    const xls::Sheet sheet = ImportXlsFrm->take_sheet();
    QString error;
    // A sheet comes from elsewhere, as a paste does: the document takes it no
    // further than a region sends. Its texts alone past that are refused
    // before a table of up to 10,000 cells is built (a second) and undone.
    qsizetype texts = 0;
    // Adds up the lengths of all the cell texts, row by row.
    for (const QStringList& row : sheet.cells)
        for (const QString& cell : row) texts += cell.size();
    // The room the document has left under kMaxDocumentCharacters, computed from the document and
    // the editor's replaced_characters().
    const qsizetype left = richtext::charactersLeft(ui->rve1->document(), richtext::kMaxDocumentCharacters,
                                                    ui->rve1->replaced_characters());
    // For example, cell texts totalling 5,000 characters with 3,000 left are refused here with
    // tooMuchText, and no table is built.
    if (texts > left) return message_box(richtext::tooMuchText(richtext::kMaxDocumentCharacters));
    const auto insert = [&](QTextCursor& c, QString* why) {
        return richtext::insertTextTable(c, sheet.cells, sheet.columns, -100, why);
    };
    // edit_within checks the finished table against the same kMaxDocumentCharacters. This catches
    // the characters the table adds beyond its cell texts.
    if (!edit_within(richtext::kMaxDocumentCharacters, insert, &error) && !error.isEmpty()) message_box(error);
}

// A linear search of the table tool bar for the first button with this tag. It returns null when
// none has it.
QWidget* TForm7::table_button(int tag) const {
    for (QToolButton* b : ui->tlb_table->findChildren<QToolButton*>())
        if (b->property("tag").toInt() == tag) return b;
    return nullptr;
}

// The same search over every action of the form.
QAction* TForm7::table_action(int tag) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->property("tag").toInt() == tag) return a;
    return nullptr;
}

// Tags that need a selection are enabled only inside a table with a selection. Merge depends on
// canMerge, and the split dialog and submenu on canSplit. Outside a table or without a selection,
// the vertical-alignment buttons keep their last state.
void TForm7::enable_table_controls() {
    const richtext::TableUiState s = richtext::tableUiState(ui->rve1->textCursor());
    // Every key moves the caret: the controls are looked up only when their state changes.
    if (shown_table_state_ == s) return;
    shown_table_state_ = s;
    const auto enable = [this](int tag, bool on) {
        if (QWidget* b = table_button(tag)) b->setEnabled(on);
        if (QAction* a = table_action(tag)) a->setEnabled(on);
    };
    for (int tag : kSelectionTags) enable(tag, s.inTable && s.hasSelection);
    enable(richtext::MergeCells, s.inTable && s.canMerge);
    enable(richtext::SplitByDialog, s.inTable && s.canSplit);
    if (split_menu_) split_menu_->setEnabled(s.inTable && s.canSplit);
    ui->cbb_table_color->setEnabled(s.inTable && s.hasSelection);
    ui->chk_table_color->setEnabled(s.inTable && s.hasSelection);
    if (!s.inTable || !s.hasSelection) return;
    // A cell with the default alignment shows as top-aligned.
    ui->btn_top->setChecked(s.align == richtext::VAlign::Top || s.align == richtext::VAlign::Default);
    ui->btn_middle->setChecked(s.align == richtext::VAlign::Middle);
    ui->btn_bottom->setChecked(s.align == richtext::VAlign::Bottom);
}

// After the mouse is released, the enabled state is refreshed and the selected cells' border
// colour is shown. A colour of 0 ticks the box, and any other colour selects the nearest palette
// item. Guard 85 is held throughout, so setting the controls runs no command except the one below.
void TForm7::rve1RVMouseUp() {
    enable_table_controls();
    const richtext::TableUiState s = richtext::tableUiState(ui->rve1->textCursor());
    if (!s.inTable || !s.hasSelection) return;
    table_color_guard_ = 85;
    // Unticking first means the box ends ticked only for a border colour of 0.
    ui->chk_table_color->setChecked(false);
    const int n = ui->cbb_table_color->count();
    if (s.borderColour == 0) {
        ui->chk_table_color->setChecked(true);
    } else if (n > 0) {
        const int item = render::palette_item_of(s.borderColour, n);
        ui->cbb_table_color->setCurrentIndex(item);
        // A colour the screen cannot show becomes the palette's first.
        if (render::palette_item_colour(item, n) != s.borderColour) table_command(richtext::BorderColour);
    }
    table_color_guard_ = 0;
}
