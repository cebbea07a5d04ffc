/*
 * Implements the subtitle page. The constructor wires up the rich-text editor, its pop-up menu and
 * a typing_follow, which redraws the preview and saves once typing pauses. load() fills the
 * play-setting boxes from the region's current file and then calls load_editor. load_editor
 * commits pending edits and then reads the first file's document, or the bytes kept from a failed
 * save. path_ names the loaded document and tag_ marks the operator's edits. quiet_ mutes the
 * change and format handlers while code edits the document or the boxes itself, and followed_
 * holds the format the boxes show. Every save passes through redt_singleExit, and the play-setting
 * handlers write straight into the current file_struct.
 */
#include "subtitle_page.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTextCursor>
#include <QWheelEvent>

#include "attribute.h"
#include "press_text_edit.h"
#include "glyph_page.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "model/unsaved_documents.h"
#include "panel_controls.h"
#include "platform/apppaths.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/colour.h"
#include "platform/keystate.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rtf.h"
#include "render/content_files.h"
#include "ui_subtitle_page.h"
#include "widgets/typing_follow.h"

namespace {

constexpr int kEdited = 85;
// The size range used by the caret-following box, the size box and the wheel.
constexpr int kMinSize = 1, kMaxSize = 256;
// The effect value a newly made document starts with.
constexpr int kContinuousMove = 30;
// Images of the style buttons: off, on.
constexpr int kBoldImages[2] = {7, 14}, kItalicImages[2] = {8, 15}, kUnderlineImages[2] = {9, 16};

// Each row gives a widget name, the language section, the key and the English fallback.
const caption_row kCaptions[] = {
    {"lbl1_single", "attribute", "Method"},
    {"lbl2_single", "attribute", "Speed"},
    {"lbl_single_stay", "attribute", "HoldTime", "Hold Time(s)"},
    {"lbl_single", "attribute", "Align"},
    {"lbl_rotate_single", "attribute", "Rotate"},
};

struct item_caption {
    const char* key;
    const char* english;
};
const item_caption kAlignItems[] = {{"A_top", "Top"}, {"A_center", "Center"}, {"A_bottom", "Bottom"}};
const item_caption kRotateItems[] = {
    {"R0", "Rotate 0°"}, {"R90", "Rotate 90°"}, {"R180", "Rotate 180°"}, {"R270", "Rotate 270°"}};

// Retitles items up to the shorter of the table and the combo: a two-item combo gets only the
// first two names.
template <std::size_t N> void caption_items(QComboBox* combo, const item_caption (&items)[N], const LanguageFile& l) {
    for (int i = 0; i < int(N) && i < combo->count(); ++i)
        combo->setItemText(i, l.readString(QStringLiteral("attribute"), QLatin1String(items[i].key),
                                           QString::fromUtf8(items[i].english)));
}

// The three setters share one signature, so style_clicked can take any of them by pointer.
void set_bold(QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }
void set_italic(QTextCharFormat& f, bool on) { f.setFontItalic(on); }
void set_underline(QTextCharFormat& f, bool on) { f.setFontUnderline(on); }

}  // namespace

subtitle_page::subtitle_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_single>()) {
    ui->setupUi(this);
    richtext::setupDocument(ui->redt_single->document());
    fill_font_list(ui->cbb_font_name);
    fill_effect_list(ui->cbb_tj_single, attr::effect_list::subtitle, services().language_ini);
    fill_speed_list(ui->cbb_speed_single, 64, services().language_ini);
    show_style(ui->btn_single_b, kBoldImages[0], kBoldImages[1], false);
    show_style(ui->btn_single_i, kItalicImages[0], kItalicImages[1], false);
    show_style(ui->btn_single_u, kUnderlineImages[0], kUnderlineImages[1], false);
    // Focus-out and leave arrive at the editor itself, while wheel events arrive at its viewport;
    // eventFilter tells them apart by the watched object.
    ui->redt_single->installEventFilter(this);
    ui->redt_single->viewport()->installEventFilter(this);
    // The preview walks the whole text, and the file takes it whole.
    typing_ = new typing_follow(this, [this] {
        if (window_struct* w = editing_region()) draw_window_preview(w);
        redt_singleExit();
    });
    build_popup();
    connect_controls();
    // Lets the unsaved-document store clear the pending state here once a failed save is written
    // elsewhere or given up.
    connect(&unsaved_region_documents(), &unsaved_documents::settled, this, &subtitle_page::document_settled);
}

void subtitle_page::build_popup() {
    pm_single_txt_ = new QMenu(this);
    pm_single_txt_->setObjectName(QStringLiteral("pm_single_txt"));
    const struct {
        const char* name;
        const char16_t* text;
        void (subtitle_page::*handler)();
    } items[] = {
        {"N14", u"复制&", &subtitle_page::N14Click},
        {"N15", u"粘贴&", &subtitle_page::N15Click},
        {"N13", u"全选&", &subtitle_page::N13Click},
        {"N17", u"删除&", &subtitle_page::N17Click},
    };
    // Each entry gets its object name and is connected to its handler.
    for (const auto& item : items) {
        QAction* a = pm_single_txt_->addAction(QString::fromUtf16(item.text));
        a->setObjectName(QLatin1String(item.name));
        connect(a, &QAction::triggered, this, item.handler);
    }
    // The custom policy replaces QTextEdit's own menu. The request position is in viewport
    // coordinates, which is why the viewport maps it to the screen.
    ui->redt_single->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->redt_single, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm_single_txt_->popup(ui->redt_single->viewport()->mapToGlobal(pos)); });
}

subtitle_page::~subtitle_page() = default;

void subtitle_page::connect_controls() {
    connect(ui->sbtn_open_single, &QToolButton::clicked, this, &subtitle_page::sbtn_open_singleClick);
    connect(ui->redt_single, &text_box::refused, this, [](const QString& why) { message_box(why); });
    connect(ui->redt_single, &QTextEdit::textChanged, this, &subtitle_page::redt_singleChange);
    connect(ui->redt_single, &press_text_edit::mouse_pressed, this, &subtitle_page::redt_singleMouseDown);
    // The combos use activated, which only fires on the operator's choices. The spin boxes use
    // valueChanged, which also fires on setValue from code, so their handlers rely on the quiet_
    // and loading() guards.
    connect(ui->cbb_font_name, &QComboBox::activated, this, &subtitle_page::cbb_font_nameChange);
    connect(ui->ud_font_size, &QSpinBox::valueChanged, this, &subtitle_page::edt_font_sizeChange);
    connect(ui->cbb_color, &QComboBox::activated, this, &subtitle_page::cbb_colorChange);
    connect(ui->btn_single_b, &QToolButton::clicked, this, &subtitle_page::btn_single_bClick);
    connect(ui->btn_single_i, &QToolButton::clicked, this, &subtitle_page::btn_single_iClick);
    connect(ui->btn_single_u, &QToolButton::clicked, this, &subtitle_page::btn_single_uClick);
    connect(ui->cbb_tj_single, &QComboBox::activated, this, &subtitle_page::cbb_tj_singleChange);
    connect(ui->cbb_speed_single, &QComboBox::activated, this, &subtitle_page::cbb_speed_singleChange);
    connect(ui->ud_single_enter_stay, &QSpinBox::valueChanged, this, &subtitle_page::edt_single_enter_stayChange);
    connect(ui->cbb_align, &QComboBox::activated, this, &subtitle_page::cbb_alignChange);
    connect(ui->cbb_rotate, &QComboBox::activated, this, &subtitle_page::cbb_rotateChange);
}

void subtitle_page::load_captions(const LanguageFile& lang) {
    apply_caption_rows(this, kCaptions, lang);
    caption_items(ui->cbb_align, kAlignItems, lang);
    caption_items(ui->cbb_rotate, kRotateItems, lang);
    // Effects and speeds are refilled so their texts follow the new language.
    fill_effect_list(ui->cbb_tj_single, attr::effect_list::subtitle, &lang);
    fill_speed_list(ui->cbb_speed_single, 64, &lang);
}

void subtitle_page::form_show() { refill_font_list(ui->cbb_font_name); }

void subtitle_page::set_colour_lists(const QStringList& names) {
    ui->cbb_color->set_colour_items(names, current_screen());
    // Pasted text is matched against the same colours the combo now holds, so this must follow the
    // combo refill.
    ui->redt_single->set_paste_palette(ui->cbb_color->colours());
}

file_struct* subtitle_page::editing_file() const {
    window_struct* w = editing_region();
    // A region whose file_count is zero or less counts as having no file, even if current_file is
    // set.
    return w && w->file_count > 0 ? w->current_file : nullptr;
}

// ---- Filling

void subtitle_page::load() {
    // A project being read makes its own files; nothing is shown meanwhile.
    if (services().project_loading == kLoading) return;
    window_struct* w = editing_region();
    if (!w) return;
    document_failure not_made;
    {
        // While the guard lives, loading() holds, so the valueChanged fired by setValue below does
        // not write back into the file.
        loading_scope guard(panel());
        // The failure is kept and only reported after the guard ends.
        if (w->file_count <= 0) not_made = make_default_document(w);
        // Checked again, since the region may still have no file when making the document failed.
        if (file_struct* f = w->file_count > 0 ? w->current_file : nullptr) {
            ui->cbb_tj_single->setCurrentIndex(attr::effect_item_of_value(f->In_Action));
            ui->cbb_speed_single->setCurrentIndex(f->In_Speed);
            ui->ud_single_enter_stay->setValue(f->Enter_Stay);
            ui->cbb_align->setCurrentIndex(f->Algin);
            ui->cbb_rotate->setCurrentIndex(f->Rotate);
        }
        // Runs even without a file, so the editor clears instead of keeping another region's text.
        load_editor(w);
    }
    // Told once the page is whole: the box waits for the operator, and the
    // typing that follows fails on the same file and is only logged.
    if (!not_made.text.isEmpty()) save_failure_.failed(not_made.path, not_made.text);
}

subtitle_page::document_failure subtitle_page::make_default_document(window_struct* region) {
    screen_struct* screen = editing_screen();
    // No screen, no free name or a failed add returns an empty failure, so load() tells nothing.
    if (!screen) return {};
    const QString folder = plat::programFile(QStringLiteral("doc/"));
    // The path is free for the current program's index and is empty when none is left.
    const QString path = render::free_subtitle_path(folder, screen->play_list->current_program_index);
    if (path.isEmpty()) {
        static constexpr message_text full{"SubtitlesFull", "No subtitle document can be made any more: %1",
                                           u"字幕文件已满,无法新建: %1"};
        log_message(LOG_RED, language_text_or(full).arg(folder));
        return {};
    }
    // The region names the file before the disk file exists, so a failed create below still leaves
    // the region with its file.
    if (!add_file(screen, path)) return {};
    document_failure failure;
    QString error;
    // The file is only created once its folder exists, and error holds the reason from whichever
    // step failed.
    if (!plat::make_folder_for(path, &error) || !render::create_subtitle_file(path, &error))
        failure = {path, language_text_or(QStringLiteral("Message"), QStringLiteral("SubtitleNotCreated"),
                                          QStringLiteral("Cannot create the subtitle document: %1"),
                                          QStringLiteral(u"字幕文件无法创建: %1"))
                             .arg(error)};
    // The region's current file gets the starting effect and speed 0 even if the disk file was not
    // made.
    file_struct* f = region->current_file;
    f->In_Action = kContinuousMove;
    f->In_Speed = 0;
    return failure;
}

void subtitle_page::load_editor(const window_struct* region) {
    // Pending edits are saved before path_ changes, so they reach the document they belong to.
    commit();
    path_ =
        region && region->file_count > 0 && region->first_file ? render::content_path(*region->first_file) : QString();
    QTextDocument* doc = ui->redt_single->document();
    // With quiet_ set and undo off, loading is neither taken as an edit nor undoable.
    quiet_ = true;
    doc->setUndoRedoEnabled(false);
    QString error;
    // Text kept from a save that failed is newer than the file, and still to be saved.
    const QByteArray* unsaved = path_.isEmpty() ? nullptr : unsaved_region_documents().find(path_);
    const bool loaded = unsaved ? richtext::readRtf(doc, *unsaved, &error)
                                : !path_.isEmpty() && render::load_subtitle_file(doc, path_, &error);
    // On failure the document is emptied, so no stale text sits under the new path.
    if (!loaded) richtext::clearDocument(doc);
    // Whatever its length the operator's text opens, to be shortened here. A
    // file that is there but does not read as a subtitle document (more text
    // than the program opens, no regular file, no RTF or text) is never
    // written over with what is typed here; the log says why it did not open.
    const bool unread = !loaded && !unsaved && !path_.isEmpty() && QFileInfo::exists(path_);
    ui->redt_single->setReadOnly(unread);
    if (unread) log_message(LOG_RED, plat::named_failure(path_, error));
    doc->setUndoRedoEnabled(true);
    ui->redt_single->moveCursor(QTextCursor::Start);
    quiet_ = false;
    // Loaded unsaved bytes count as edited, so the next commit tries to write them again.
    tag_ = unsaved && loaded ? kEdited : 0;
    // The boxes show the caret's format before anything is typed, and what is
    // typed first takes a palette colour.
    follow_caret();
}

const QTextDocument* subtitle_page::unsaved_document(const QString& path) const {
    // Returns a document only for the path loaded here, and only while it has unsaved edits.
    return tag_ == kEdited && !path.isEmpty() && path == path_ ? ui->redt_single->document() : nullptr;
}

// ---- Saving

void subtitle_page::commit() {
    // When flush reports false the save runs here directly; the follower's own callback also ends
    // in redt_singleExit.
    if (!typing_->flush()) redt_singleExit();
}

void subtitle_page::redt_singleExit() {
    // Writes nothing unless there are edits, a path and a writable editor; a read-only editor
    // guards a file that did not read.
    if (tag_ != kEdited || path_.isEmpty() || ui->redt_single->isReadOnly()) return;
    // Checked before writing, so a file that vanished meanwhile can be logged as made again.
    const bool existed = QFileInfo::exists(path_);
    QString error;
    // Always RTF, whatever the path's extension.
    const QByteArray bytes = richtext::writeRtf(ui->redt_single->document());
    if (!plat::make_folder_for(path_, &error) || !plat::write_file_atomically(path_, bytes, &error)) {
        // The bytes go to the unsaved store under this path and tag_ stays set, so load_editor
        // brings them back and the next commit retries.
        unsaved_region_documents().failed(path_, bytes);
        save_failure_.failed(path_, language_text_or(QStringLiteral("Message"), QStringLiteral("SaveSubtitleFailed"),
                                                     QStringLiteral("Cannot save the subtitle document: %1"),
                                                     QStringLiteral(u"字幕文件保存失败: %1"))
                                        .arg(error));
        return;
    }
    // A good write clears both the store entry and the failure notice.
    unsaved_region_documents().saved(path_);
    save_failure_.saved(path_);
    static constexpr message_text made_again{"SubtitleMadeAgain", "The subtitle document was made again: %1",
                                             u"字幕文件已重新创建: %1"};
    if (!existed) log_message(LOG_BLUE, language_text_or(made_again).arg(path_));
    tag_ = 0;
}

void subtitle_page::redt_singleMouseLeave() { commit(); }

// The operator had the failed document written elsewhere (the region's file
// now names that copy), or gave it up: nothing is pending here any more.
void subtitle_page::document_settled(const QString& path, const QString& written_to) {
    if (path != path_) return;
    save_failure_.saved(path_);
    // An empty written_to means the text was given up and path_ stays; otherwise the editor now
    // points at the copy.
    if (!written_to.isEmpty()) path_ = written_to;
    tag_ = 0;
}

// ---- Editing

void subtitle_page::redt_singleChange() {
    // Changes made by code (loading, caret following) are not edits.
    if (quiet_) return;
    // Every key changes the text, mostly in the format the boxes show.
    if (ui->redt_single->currentCharFormat() != followed_) follow_caret();
    // Without a screen a change is not marked, so it is never saved.
    if (!editing_screen()) return;
    tag_ = kEdited;
    // Restarts the pause timer that will redraw and save.
    typing_->changed();
}

void subtitle_page::redt_singleMouseDown() {
    if (!quiet_) follow_caret();
}

void subtitle_page::show_style(QToolButton* button, int off_image, int on_image, bool on) {
    // The ImageIndex property is both the shown image and the state that style_clicked reads back
    // to toggle.
    button->setProperty("ImageIndex", on ? on_image : off_image);
    button->setChecked(on);
}

void subtitle_page::follow_caret() {
    const QTextCharFormat f = ui->redt_single->currentCharFormat();
    const bool was_quiet = quiet_;
    quiet_ = true;
    show_style(ui->btn_single_b, kBoldImages[0], kBoldImages[1], f.fontWeight() > QFont::Normal);
    show_style(ui->btn_single_i, kItalicImages[0], kItalicImages[1], f.fontItalic());
    show_style(ui->btn_single_u, kUnderlineImages[0], kUnderlineImages[1], f.fontUnderline());
    // Sizes are rounded to the nearest point: 11.6 shows as 12, and an unset size (0) shows as 1.
    // quiet_ stops the valueChanged this fires from applying a format.
    ui->ud_font_size->setValue(std::clamp(int(f.fontPointSize() + 0.5), kMinSize, kMaxSize));
    const QStringList families = f.fontFamilies().toStringList();
    select_text(ui->cbb_font_name, families.isEmpty() ? QString() : families.first());
    // Text without a foreground brush counts as black.
    const QRgb colour = f.foreground().style() == Qt::NoBrush ? qRgb(0, 0, 0) : f.foreground().color().rgb();
    int item = -1;
    // Only the 24 colour bits are compared, ignoring alpha; the first matching item wins.
    for (int i = 0; i < ui->cbb_color->count() && item < 0; ++i)
        if ((ui->cbb_color->itemData(i, Qt::UserRole + 1).toUInt() & 0xFFFFFFu) == (colour & 0xFFFFFFu)) item = i;
    quiet_ = was_quiet;
    followed_ = f;
    // A match, or an empty combo (item -1), only updates the box.
    if (item >= 0 || ui->cbb_color->count() == 0) {
        ui->cbb_color->setCurrentIndex(item);
        return;
    }
    // With no match the first palette item is selected and merged in, so text outside the palette
    // never stays black.
    ui->cbb_color->setCurrentIndex(0);
    QTextCharFormat red;
    red.setForeground(QColor::fromRgb(ui->cbb_color->itemData(0, Qt::UserRole + 1).toUInt()));
    // Without a selection only the typing attributes change (an empty line
    // takes them as its own format): no edit of the operator's.
    const bool typing_only = !ui->redt_single->textCursor().hasSelection();
    // Without a selection, quiet_ keeps the merge from counting as an edit; with a selection the
    // recolouring is an edit and gets saved.
    if (typing_only) quiet_ = true;
    ui->redt_single->mergeCurrentCharFormat(red);
    quiet_ = was_quiet;
    // Stored after the merge, so the next change is compared with the recoloured format.
    followed_ = ui->redt_single->currentCharFormat();
}

void subtitle_page::apply_format(const QTextCharFormat& format) {
    // Refuses changes made by code, during loading, or in a read-only editor.
    if (quiet_ || loading() || ui->redt_single->isReadOnly()) return;
    ui->redt_single->mergeCurrentCharFormat(format);
    // Like typed changes, this is marked only when a screen is being edited.
    if (editing_screen()) tag_ = kEdited;
}

void subtitle_page::style_clicked(QToolButton* button, int off_image, int on_image,
                                  void (*set)(QTextCharFormat&, bool)) {
    // Turns on unless the button is showing its on image.
    const bool on = button->property("ImageIndex").toInt() != on_image;
    show_style(button, off_image, on_image, on);
    QTextCharFormat f;
    set(f, on);
    apply_format(f);
}

void subtitle_page::btn_single_bClick() { style_clicked(ui->btn_single_b, kBoldImages[0], kBoldImages[1], &set_bold); }
void subtitle_page::btn_single_iClick() {
    style_clicked(ui->btn_single_i, kItalicImages[0], kItalicImages[1], &set_italic);
}
void subtitle_page::btn_single_uClick() {
    style_clicked(ui->btn_single_u, kUnderlineImages[0], kUnderlineImages[1], &set_underline);
}

void subtitle_page::cbb_font_nameChange() {
    // An activation with nothing selected applies nothing.
    if (ui->cbb_font_name->currentIndex() < 0) return;
    QTextCharFormat f;
    f.setFontFamilies({ui->cbb_font_name->currentText()});
    apply_format(f);
}

void subtitle_page::edt_font_sizeChange() {
    QTextCharFormat f;
    f.setFontPointSize(std::clamp(ui->ud_font_size->value(), kMinSize, kMaxSize));
    apply_format(f);
}

void subtitle_page::cbb_colorChange() {
    const int i = ui->cbb_color->currentIndex();
    if (i < 0) return;
    QTextCharFormat f;
    f.setForeground(QColor::fromRgb(ui->cbb_color->itemData(i, Qt::UserRole + 1).toUInt()));
    apply_format(f);
}

void subtitle_page::redt_singleMouseWheel(int delta) {
    // Steps the caret's rounded size by one in the wheel's direction: 12 with a positive delta
    // gives 13, and 256 stays 256.
    const int size = int(ui->redt_single->currentCharFormat().fontPointSize() + 0.5);
    const int next = std::clamp(size + (delta > 0 ? 1 : -1), kMinSize, kMaxSize);
    QTextCharFormat f;
    f.setFontPointSize(next);
    apply_format(f);
    // The box is updated under quiet_, so its valueChanged does not apply the size a second time.
    quiet_ = true;
    ui->ud_font_size->setValue(next);
    quiet_ = false;
}

bool subtitle_page::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        // Losing focus saves at once, without waiting for the typing pause.
        if (watched == ui->redt_single) commit();
        break;
    case QEvent::Leave:
        if (watched == ui->redt_single) redt_singleMouseLeave();
        break;
    case QEvent::Wheel:
        // Only the left Ctrl with the right one up resizes; the event is then consumed so the
        // viewport does not scroll.
        if (watched == ui->redt_single->viewport() && plat::left_ctrl_down() && !plat::right_ctrl_down()) {
            redt_singleMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
        break;
    default:
        break;
    }
    return attribute_page::eventFilter(watched, event);
}

// ---- Open and the play settings

void subtitle_page::sbtn_open_singleClick() {
    screen_struct* screen = editing_screen();
    window_struct* w = editing_region();
    if (!screen || !w) return;
    // Disabled while the dialog is open, so a second click cannot start a second open.
    ui->sbtn_open_single->setEnabled(false);
    const QString chosen =
        choose_file ? choose_file()
                    : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("All(*.rtf *.txt)"));
    // A file that does not read as a subtitle document (no regular file, no
    // RTF or text, more than the program opens) is refused before the region
    // names it; one longer than a subtitle sends is taken, to be shortened
    // here, and the limit told at once, as a paste tells it.
    QString told;
    // Only a chosen file is checked; told receives a notice to show after a successful open.
    const QString refused = chosen.isEmpty() ? QString() : render::content_file_refusal(chosen, true, &told);
    if (!refused.isEmpty()) message_box(refused);
    if (!chosen.isEmpty() && refused.isEmpty()) {
        // Pending edits reach the old document before the region switches to the new file.
        commit();
        bool stored = false;
        // An existing current file takes the new path and starts at page 0; otherwise add_file
        // gives the region its first file.
        if (w->file_count > 0 && w->current_file) {
            stored = w->current_file->path.set(chosen);
            if (stored)
                w->current_file->current_page = 0;
            else
                log_message(LOG_RED, language_text_or(kPathNotStorable).arg(chosen));
        } else {
            stored = add_file(screen, chosen);
        }
        if (stored) {
            // Reloading refills the boxes and the editor from the newly named file.
            load();
            draw_window_preview(w);
            // What the reading found (damage) and the limit, in one box.
            if (!told.isEmpty()) message_box(told);
        }
    }
    ui->sbtn_open_single->setEnabled(true);
}

// ---- The editor's pop-up menu

void subtitle_page::N14Click() { ui->redt_single->copy(); }
void subtitle_page::N15Click() { ui->redt_single->paste(); }
void subtitle_page::N13Click() { ui->redt_single->selectAll(); }
// Removes only the selection; with none, nothing is removed.
void subtitle_page::N17Click() { ui->redt_single->textCursor().removeSelectedText(); }

void subtitle_page::cbb_tj_singleChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    const int item = ui->cbb_tj_single->currentIndex();
    f->In_Action = attr::effect_value_of_item(item);
    // Choosing item 1 also sets the entry stay to 10 in both the box and the file.
    if (item != 1) return;
    ui->ud_single_enter_stay->setValue(10);
    f->Enter_Stay = 10;
}

void subtitle_page::cbb_speed_singleChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    // The speed is stored as the item index, as load() reads it back.
    f->In_Speed = ui->cbb_speed_single->currentIndex();
}

void subtitle_page::edt_single_enter_stayChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    f->Enter_Stay = ui->ud_single_enter_stay->value();
}

void subtitle_page::cbb_alignChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    f->Algin = ui->cbb_align->currentIndex();
    // Alignment and rotation change the drawn layout, so the preview is redrawn; effect and speed
    // do not redraw it.
    draw_window_preview(editing_region());
}

void subtitle_page::cbb_rotateChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    f->Rotate = ui->cbb_rotate->currentIndex();
    draw_window_preview(editing_region());
}
