#include "DocEdit.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QTextBlock>
#include <QWheelEvent>

#include "attribute_page.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "model/unsaved_documents.h"
#include "panel_controls.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/keystate.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/text_limits.h"
#include "render/text_documents.h"
#include "ui_DocEdit.h"
#include "widgets/deferred_work.h"
#include "widgets/plain_text.h"
#include "widgets/typed_spin_box.h"
#include "widgets/typing_follow.h"

TForm7* Form7 = nullptr;

namespace {
constexpr message_text kSaveDocumentFailed{"SaveDocumentFailed", "Cannot save the document: %1", u"文档保存失败: %1"};
}  // namespace

namespace {

file_struct* editing_file() {
    window_struct* w = editing_region();
    return w && w->file_count > 0 ? w->current_file : nullptr;
}

// Counts a code change of the document, so that no save follows it.
class code_edit {
public:
    explicit code_edit(int& depth) : depth_(depth) { ++depth_; }
    ~code_edit() { --depth_; }
    code_edit(const code_edit&) = delete;
    code_edit& operator=(const code_edit&) = delete;

private:
    int& depth_;
};

constexpr message_text kReadingFileError{"ReadingFileError", "Error reading file", u"读取文件出错"};
constexpr message_text kErrorCaption{"ErrorCaption", "Error", u"错误"};

// In the windows' language, the file named once with the reader's reason.
void tell_reading_error(const QString& path, const QString& why) {
    error_box(language_text_or(kReadingFileError) + QLatin1Char('\n') + plat::named_failure(path, why),
              language_text_or(kErrorCaption));
}

}  // namespace

TForm7::TForm7(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm7>()) {
    ui->setupUi(this);
    FormCreate();
    build_menu();
    connect_controls();
}

TForm7::~TForm7() {
    if (Form7 == this) Form7 = nullptr;
}

void TForm7::FormCreate() {
    // The editor is made hidden and empty at start: laying its document out
    // in 宋体 here would load the face before the main window is up.
    prepare_document_ = (new deferred_work(this, [this] { prepare_document(); }))->when_shown(this);
    typing_ = new typing_follow(this, [this] {
        save_by_extension();
        redraw();
    });
    fill_font_list(ui->cbb_font_name);
    select_text(ui->cbb_font_name, QStringLiteral(u"宋体"));
    // Text without a colour of its own is drawn as "Normal text" is, red.
    QPalette pal = ui->rve1->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, plat::toQColor(0x0000FF));
    ui->rve1->setPalette(pal);
    ui->rve1->installEventFilter(this);
    ui->rve1->viewport()->installEventFilter(this);
    // Pasted tables and pictures stay in documents, not in subtitles.
    ui->rve1->set_paste_target(richtext::PasteTarget::Editor);
    connect(ui->rve1, &text_box::refused, this, [](const QString& why) { message_box(why); });
    ui->btn_table_color->hide();
    set_colour_lists({QStringLiteral(u"红")});
}

void TForm7::prepare_document() {
    code_edit guard(code_edit_);
    QTextDocument* doc = ui->rve1->document();
    richtext::setupDocument(doc);
    ui->rve1->setCurrentCharFormat(richtext::normalTextFormat());
    // The widget hands its font to the document: make it the document's own.
    ui->rve1->setFont(doc->defaultFont());
}

void TForm7::build_menu() {
    mm = new QMenuBar(this);
    mm->setObjectName(QStringLiteral("mm"));
    layout()->setMenuBar(mm);
    QMenu* file = mm->addMenu(QStringLiteral(u"文件&"));
    file->addActions({ui->N_new, ui->N_open, ui->N_save, ui->N_save_as});
    file->addSeparator();
    file->addAction(ui->N_exit);
    QMenu* edit = mm->addMenu(QStringLiteral(u"编辑&"));
    edit->addActions({ui->N_undo, ui->N_redo, ui->N_cut, ui->N_copy, ui->N_paste, ui->N_select_all});
    QMenu* insert = mm->addMenu(QStringLiteral(u"插入&"));
    insert->addActions({ui->N_picture, ui->N_line});
    insert->addAction(ui->N_table_insert);
    QMenu* table = mm->addMenu(QStringLiteral(u"表格&"));
    table->setObjectName(QStringLiteral("N_table"));
    build_table_menu(table);
    for (QAction* a : actions()) removeAction(a);
    for (QAction* a : findChildren<QAction*>()) addAction(a);  // shortcuts work without the menu open
}

void TForm7::connect_controls() {
    QTextEdit* e = ui->rve1;
    connect(ui->btn_new, &QToolButton::clicked, this, &TForm7::btn_newClick);
    connect(ui->btn_open, &QToolButton::clicked, this, &TForm7::btn_openClick);
    connect(ui->btn_save, &QToolButton::clicked, this, &TForm7::btn_saveClick);
    connect(ui->btn_undo, &QToolButton::clicked, e, &QTextEdit::undo);
    connect(ui->btn_cut, &QToolButton::clicked, e, &QTextEdit::cut);
    connect(ui->btn_copy, &QToolButton::clicked, e, &QTextEdit::copy);
    connect(ui->btn_paste, &QToolButton::clicked, e, &QTextEdit::paste);
    connect(ui->N_new, &QAction::triggered, this, &TForm7::btn_newClick);
    connect(ui->N_open, &QAction::triggered, this, &TForm7::btn_openClick);
    connect(ui->N_save, &QAction::triggered, this, &TForm7::btn_saveClick);
    connect(ui->N_save_as, &QAction::triggered, this, &TForm7::btn_saveClick);
    connect(ui->N_exit, &QAction::triggered, this, &QWidget::close);
    connect(ui->N_undo, &QAction::triggered, e, &QTextEdit::undo);
    connect(ui->N_redo, &QAction::triggered, e, &QTextEdit::redo);
    connect(ui->N_cut, &QAction::triggered, e, &QTextEdit::cut);
    connect(ui->N_copy, &QAction::triggered, e, &QTextEdit::copy);
    connect(ui->N_paste, &QAction::triggered, e, &QTextEdit::paste);
    connect(ui->N_select_all, &QAction::triggered, e, &QTextEdit::selectAll);
    connect(ui->N_picture, &QAction::triggered, this, &TForm7::N_pictureClick);
    connect(ui->N_line, &QAction::triggered, this, &TForm7::N_lineClick);
    for (QToolButton* b : {ui->btn_b, ui->btn_i, ui->btn_u})
        connect(b, &QToolButton::clicked, this, &TForm7::btn_bClick);
    for (QToolButton* b : {ui->btn_left, ui->btn_center, ui->btn_right})
        connect(b, &QToolButton::clicked, this, &TForm7::btn_alignClick);
    connect(ui->cbb_font_name, &QComboBox::activated, this, &TForm7::cbb_font_nameChange);
    connect(ui->ud_font_size, &QSpinBox::valueChanged, this, &TForm7::edt_font_sizeChange);
    connect(ui->cbb_color, &QComboBox::activated, this, &TForm7::cbb_colorChange);
    connect(ui->ud_lp, &QSpinBox::valueChanged, this, &TForm7::edt_lpChange);
    connect(ui->cbb_txt_v, &QComboBox::currentIndexChanged, this, &TForm7::cbb_txt_vChange);
    connect(ui->ud_frame, &QSpinBox::valueChanged, this, &TForm7::edt_frameChange);
    // contentsChange, unlike contentsChanged, is told only for a change made:
    // a drop refused changes nothing, and nothing is saved.
    connect(e->document(), &QTextDocument::contentsChange, this, &TForm7::rve1Change);
    connect(e, &QTextEdit::currentCharFormatChanged, this, &TForm7::rve1CurTextStyleChanged);
    connect(e, &QTextEdit::cursorPositionChanged, this, &TForm7::rve1CurParaStyleChanged);
    connect_table_controls();
}

QString TForm7::document_path() const { return ui->edt1->text(); }

void TForm7::set_colour_lists(const QStringList& items) {
    // The table colour combo starts with no item: black borders.
    ui->cbb_table_color->set_colour_items(items, current_screen());
    ui->cbb_color->set_colour_items(items, current_screen());
    ui->rve1->set_paste_palette(ui->cbb_color->colours());
    if (ui->cbb_color->currentIndex() < 0 && ui->cbb_color->count() > 0) {
        const bool blocked = ui->cbb_color->blockSignals(true);
        ui->cbb_color->setCurrentIndex(0);
        ui->cbb_color->blockSignals(blocked);
    }
}

plat::WinColor TForm7::colour_of_item(int index) const {
    return render::palette_item_colour(index, ui->cbb_color->count());
}

bool TForm7::edit_document(const QString& path, int text_width) {
    // What was typed into the document shown goes to its own file.
    flush_typing();
    prepare_document_->run();
    ui->rve1->setLineWrapColumnOrWidth(std::max(1, text_width));
    ui->edt1->clear();  // no path while another document is taken in
    btn_newClick();
    QString error;
    {
        code_edit guard(code_edit_);
        // Text kept from a save that failed is newer than the file.
        const QByteArray* unsaved = unsaved_region_documents().find(path);
        if (unsaved ? !richtext::loadDocumentBytes(ui->rve1->document(), *unsaved, path, &error)
                    : !richtext::loadDocumentFile(ui->rve1->document(), path, &error,
                                                  richtext::kMaxOpenCharacters)) {
            tell_reading_error(path, error);
            return false;
        }
        richtext::mapDocumentFonts(ui->rve1->document());
    }
    ui->rve1->document()->clearUndoRedoStacks();
    read_pictures(path);
    ui->rve1->moveCursor(QTextCursor::Start);
    // What is typed into an empty document is "Normal text", red.
    if (ui->rve1->document()->isEmpty()) ui->rve1->setCurrentCharFormat(richtext::normalTextFormat());
    rve1CurTextStyleChanged();
    rve1CurParaStyleChanged();
    ui->edt1->setText(path);
    FormShow();
    ui->rve1->setFocus();
    if (modal_loop_)
        exec();
    else
        show();
    return true;
}

void TForm7::FormShow() {
    setWindowTitle(plain_window_title(ui->edt1->text()));
    doc_changed_ = false;
    loading_flag_ = 85;
    if (file_struct* f = editing_file()) {
        ui->cbb_txt_v->setCurrentIndex(f->V_Align >= 0 && f->V_Align < ui->cbb_txt_v->count() ? f->V_Align : -1);
        // The range before the value, never below 1.
        ui->ud_frame->setMaximum(std::max(1, f->page_count));
        ui->ud_frame->setValue(f->current_page);
    }
    loading_flag_ = 0;
    enable_table_controls();
}

void TForm7::read_pictures(const QString& document) {
    // Reads under way start again with the rest.
    picture_reads_.reset();
    QTextDocument* doc = ui->rve1->document();
    intake_names_[richtext::pictureIntake(doc)] = document;
    std::vector<richtext::PictureWant> wants = richtext::picturesToRead(doc);
    // Taken now: told with this document's name, whatever is read after it.
    const QString damage = richtext::takeDocumentDamage(doc);
    const auto tell = [this, doc, document, damage] {
        QStringList lines;
        if (!damage.isEmpty()) lines << plat::failure_text(document, damage);
        // A file taken back (past the limit) was never named: nothing of it is told.
        for (auto it = intake_names_.upper_bound(told_intake_); it != intake_names_.end(); ++it)
            lines += richtext::pictureReport(doc, it->first).lines(it->second);
        told_intake_ = richtext::pictureIntake(doc);
        if (!lines.isEmpty()) tell_failure(lines.join(QLatin1Char('\n')));
    };
    if (wants.empty()) {
        // Told from the event loop, once the editor shows.
        QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
        return;
    }
    picture_reads_ = std::make_unique<richtext::PictureReads>(doc, std::move(wants));
    connect(picture_reads_.get(), &richtext::PictureReads::pictureIn, ui->rve1->viewport(),
            qOverload<>(&QWidget::update));
    connect(picture_reads_.get(), &richtext::PictureReads::finished, this, [this, tell] {
        // The reads go once their signal has returned.
        picture_reads_.release()->deleteLater();
        tell();
    });
    picture_reads_->start();
}

void TForm7::btn_newClick() {
    picture_reads_.reset();
    intake_names_.clear();
    told_intake_ = 0;
    code_edit guard(code_edit_);
    QTextDocument* doc = ui->rve1->document();
    richtext::clearDocument(doc);
    doc->clearUndoRedoStacks();
    ui->rve1->setCurrentCharFormat(richtext::normalTextFormat());
    rve1CurTextStyleChanged();
    rve1CurParaStyleChanged();
}

bool TForm7::save_by_extension() {
    const QString path = ui->edt1->text();
    const richtext::DocumentKind kind = richtext::documentKind(path);
    if (kind != richtext::DocumentKind::Rvt && kind != richtext::DocumentKind::Rtf) return true;
    const QByteArray bytes = richtext::documentBytes(ui->rve1->document(), path);
    QString error;
    if (!plat::write_file_atomically(path, bytes, &error)) {
        unsaved_region_documents().failed(path, bytes);
        save_failure_.failed(path, language_text_or(kSaveDocumentFailed).arg(error));
        return false;
    }
    unsaved_region_documents().saved(path);
    save_failure_.saved(path);
    return true;
}

void TForm7::rve1Change() {
    if (code_edit_ > 0) return;
    doc_changed_ = true;
    typing_->changed();
}

void TForm7::redraw() {
    // The preview lays out the file: typing not saved yet is saved first,
    // which redraws.
    if (typing_->flush()) return;
    if (window_struct* w = editing_region()) draw_window_preview(w);
    follow_page_count();
}

void TForm7::flush_typing() { typing_->flush(); }

bool TForm7::edit_within(qsizetype limit, const std::function<bool(QTextCursor&, QString*)>& edit, QString* error) {
    QTextDocument* doc = ui->rve1->document();
    const qsizetype before = richtext::documentCharacters(doc);
    bool changed = false, ok = false;
    const QMetaObject::Connection seen =
        connect(doc, &QTextDocument::contentsChange, this, [&changed] { changed = true; });
    {
        code_edit guard(code_edit_);
        QTextCursor c = ui->rve1->textCursor();
        c.beginEditBlock();
        ok = edit(c, error);
        c.endEditBlock();
        const qsizetype after = richtext::documentCharacters(doc);
        if (after > limit && after > before) {
            // The edit block is the last undo step: taking it back leaves the
            // document as it was, and nothing to redo.
            doc->undo();
            doc->clearUndoRedoStacks(QTextDocument::RedoStack);
            *error = richtext::tooMuchText(limit);
            changed = ok = false;
        } else if (ok) {
            ui->rve1->setTextCursor(c);
        }
    }
    disconnect(seen);
    if (changed) rve1Change();
    return ok;
}

void TForm7::FormCloseQuery() {
    // A save that failed is tried again.
    if (!typing_->flush() && doc_changed_) save_by_extension();
}

// Closing, Escape and accepting all end here.
void TForm7::done(int result) {
    finish_typing(this);
    FormCloseQuery();
    QDialog::done(result);
}

void TForm7::btn_openClick() {
    const file_choice chosen =
        choose_doc_file(choose_file, this, QString::fromUtf8(render::kInsertFileFilter), dialog_mode::open);
    if (chosen.path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // What the document may still take, the selection it replaces counted
    // out: the reader stops there, and the document is held to it.
    const qsizetype left = richtext::charactersLeft(ui->rve1->document(), richtext::kMaxDocumentCharacters,
                                                    ui->rve1->replaced_characters());
    const bool ok = edit_within(
        richtext::kMaxDocumentCharacters,
        [&](QTextCursor& c, QString* why) { return render::insert_document_file(c, chosen.path, chosen.filter, why, left); },
        &error);
    QApplication::restoreOverrideCursor();
    if (ok) read_pictures(chosen.path);
    // The refusal gives the document's limit, not what was left of it.
    if (error == richtext::tooMuchText(left)) error = richtext::tooMuchText(richtext::kMaxDocumentCharacters);
    if (!ok) tell_reading_error(chosen.path, error);
}

void TForm7::btn_saveClick() {
    // The file left behind holds everything typed into it.
    flush_typing();
    const file_choice chosen =
        choose_doc_file(choose_file, this, QStringLiteral("RVT Files|*.rvt"), dialog_mode::save, ui->edt1->text());
    if (chosen.path.isEmpty()) return;
    const QString name = render::rvt_save_name(chosen.path);
    QByteArray narrow;
    QString why;
    if (!file_path_fits(name, &narrow, &why)) {
        message_box(why);
        return;
    }
    if (!richtext::saveRvtFile(ui->rve1->document(), name, &why)) {
        tell_failure(language_text_or(kSaveDocumentFailed).arg(why));
        return;
    }
    // What a failed save of the old name kept is in the new file now.
    if (unsaved_region_documents().find(ui->edt1->text())) unsaved_region_documents().settle(ui->edt1->text(), name);
    ui->edt1->setText(name);
    setWindowTitle(plain_window_title(name));
    ui->rve1->document()->setModified(false);
    if (file_struct* f = editing_file()) f->path.set_bytes(narrow);
    emit file_node_changed();
}

void TForm7::cbb_txt_vChange(int index) {
    file_struct* f = editing_file();
    if (loading_flag_ == 85 || !f || index < 0) return;
    f->V_Align = index;
    redraw();
}

void TForm7::edt_frameChange() {
    file_struct* f = editing_file();
    if (loading_flag_ == 85 || !f) return;
    f->current_page = ui->ud_frame->value();
    redraw();
}

void TForm7::follow_page_count() {
    file_struct* f = editing_file();
    if (!f) return;
    // A shorter document pulls the box back without choosing a page.
    loading_flag_ = 85;
    ui->ud_frame->setMaximum(std::max(1, f->page_count));
    loading_flag_ = 0;
}
