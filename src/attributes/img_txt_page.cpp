/*
 * Drives the attribute panel page that lists the edited region's files in a grid and edits the
 * current file's entry effect, speed, stay and page. load_file_grid rebuilds the grid and the
 * controls from the region's file list. It does so under the panel's loading guard and with
 * grid_tag_ set, so the signals it raises neither write the model nor re-enter strg1Click.
 * Operator changes in the combos and spin boxes write straight into the current file_struct and
 * refresh that file's grid row. Open adds a document at once, but hands a picture to an
 * asynchronous PictureJob held in checking_ and adds it from the job's finished handler; while
 * checking_ is set a second Open returns at once.
 */
#include "img_txt_page.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "attribute.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/picture/picture_reader.h"
#include "panel_controls.h"
#include "platform/apppaths.h"
#include "render/content_files.h"
#include "render/preview_content.h"
#include "render/text_documents.h"
#include "text_editor_port.h"
#include "ui_img_txt_page.h"
#include "workspace/window_table.h"

namespace {

// Grid column indices; kColumnWidths and kColumnCaptions are indexed by these values, so their
// entries must stay in this order.
enum column { col_no, col_file, col_effect, col_speed, col_stay, col_pages, col_page };
// Starting widths in pixels, in column order; load_captions widens the other columns past these
// and takes the difference out of col_file.
constexpr int kColumnWidths[] = {38, 465, 105, 55, 52, 63, 72};
// Fills used by file_cell_delegate, the first for the current file row and the second for the
// other file rows.
constexpr plat::WinColor kCurrentRowColour = 0xF0CAA6, kRowColour = 0xC0DCC0;
const QString kOpenFilter = QStringLiteral(
    "All(*.rvt,*.rtf,*.gif,*.jpg,*.png,*.bmp,*.ico,*.tif)|*.rvt;*.rtf;*.gif;*.jpg;*.png;*.bmp;*.ico;*.tif");

// Captions for the page's labels and buttons, applied by apply_caption_rows; a fourth entry is the
// text used when the language file lacks the key.
const caption_row kCaptions[] = {
    {"lbl_tj", "attribute", "Method"},
    {"lbl_speed", "attribute", "Speed"},
    {"lbl_stay", "attribute", "HoldTime", "Hold Time(s)"},
    {"lbl_frame", "attribute", "PageIndex", "Page Index"},
    {"sbtn_new_txt", "attribute", "New"},
    {"sbtn_open_txt", "attribute", "Open"},
    {"sbtn_edit", "attribute", "Edit"},
    {"sbtn_del", "attribute", "Delete"},
};
// Header captions, one per column in column order; the control is null because load_captions reads
// each row itself and sets the header item of the same index.
const caption_row kColumnCaptions[] = {
    {nullptr, "attribute", "No."},
    {nullptr, "attribute", "File"},
    {nullptr, "attribute", "Method"},
    {nullptr, "attribute", "Speed"},
    {nullptr, "attribute", "HoldTime", "Hold Time(s)"},
    {nullptr, "attribute", "PageCount", "Page Count"},
    {nullptr, "attribute", "PageIndex", "Page Index"},
};

// File rows in their colours (the current one apart), the number column as
// the fixed column; text 2 pixels from the left, centred vertically.
class file_cell_delegate : public QStyledItemDelegate {
public:
    // Keeps the grid so the row count and current row are read at paint time.
    explicit file_cell_delegate(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QColor fill = Qt::white;
        // The number column is always cyan; among the rest, the final (empty) row stays white and
        // file rows take the current or ordinary row fill.
        if (index.column() == col_no)
            fill = Qt::cyan;
        else if (index.row() < grid_->rowCount() - 1)
            fill = plat::toQColor(index.row() == grid_->currentRow() ? kCurrentRowColour : kRowColour);
        // Paints fill and text itself without calling the base paint, so no selection highlight or
        // focus frame is drawn.
        p->fillRect(option.rect, fill);
        p->setPen(Qt::black);
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }

private:
    QTableWidget* grid_;
};

// The grid does not scroll with the wheel.
class wheel_eater : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes wheel events on the viewport; every other event passes on.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Wheel; }
};

// The effect item's name: its text after the "n." number.
QString effect_name_of(const QString& item) {
    // Cuts at the first dot; an item without one is returned whole. Example: "2.Name" gives
    // "Name".
    const qsizetype dot = item.indexOf(QLatin1Char('.'));
    return dot < 0 ? item : item.mid(dot + 1);
}

// The edited region's current file, or null when there is no region or it holds no files.
file_struct* editing_file() {
    window_struct* w = editing_region();
    return w && w->file_count > 0 ? w->current_file : nullptr;
}

// The page as the file's page box shows it: one whose page was never chosen
// (a project read, a new document) shows its first.
QString shown_page(const file_struct& f) {
    // Example: current_page 0 with 5 pages shows 1, current_page 9 with 5 pages shows 5; a
    // page_count of 0 is raised to 1 so the range is never empty and the result is 1.
    return QString::number(std::clamp(f.current_page, 1, std::max(1, f.page_count)));
}

}  // namespace

img_txt_page::img_txt_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_img_txt>()) {
    ui->setupUi(this);
    for (int c = 0; c < 7; ++c) ui->strg1->setColumnWidth(c, kColumnWidths[c]);
    ui->strg1->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: aqua; }"));
    // Starts with only the empty row; load_file_grid sets the real count.
    ui->strg1->setRowCount(1);
    ui->strg1->setItemDelegate(new file_cell_delegate(ui->strg1));
    // The filter sits on the viewport, which receives the wheel events, and is owned by the page.
    ui->strg1->viewport()->installEventFilter(new wheel_eater(this));
    fill_effect_list(ui->cbb_tj, attr::effect_list::page, services().language_ini);
    fill_speed_list(ui->cbb_speed, 32, services().language_ini);
    ui->cbb_speed->setCurrentIndex(0);

    pm_open = new QMenu(this);
    pm_open->setObjectName(QStringLiteral("pm_open"));
    // N1 is added disabled and connected to nothing; only N2 acts, running the same command as the
    // Open button.
    QAction* n1 = pm_open->addAction(QStringLiteral(u"新建文本&"));
    n1->setObjectName(QStringLiteral("N1"));
    n1->setEnabled(false);
    QAction* n2 = pm_open->addAction(QStringLiteral(u"打开文件&"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n2, &QAction::triggered, this, &img_txt_page::N2Click);
    connect_controls();
}

img_txt_page::~img_txt_page() = default;

void img_txt_page::connect_controls() {
    // Both current-cell changes and clicks lead to strg1Click, which returns at once while
    // grid_tag_ is 1 or the panel is loading.
    connect(ui->strg1, &QTableWidget::currentCellChanged, this, &img_txt_page::strg1Click);
    connect(ui->strg1, &QTableWidget::cellClicked, this, &img_txt_page::strg1Click);
    connect(ui->strg1, &QTableWidget::cellDoubleClicked, this, &img_txt_page::strg1DblClick);
    connect(ui->strg1, &QWidget::customContextMenuRequested, this, &img_txt_page::strg1MouseDown);
    connect(ui->sbtn_new_txt, &QToolButton::clicked, this, &img_txt_page::sbtn_new_txtClick);
    connect(ui->sbtn_open_txt, &QToolButton::clicked, this, &img_txt_page::sbtn_open_txtClick);
    connect(ui->sbtn_edit, &QToolButton::clicked, this, &img_txt_page::sbtn_editClick);
    connect(ui->sbtn_del, &QToolButton::clicked, this, &img_txt_page::sbtn_delClick);
    connect(ui->cbb_tj, &QComboBox::activated, this, &img_txt_page::cbb_tjChange);
    connect(ui->cbb_speed, &QComboBox::activated, this, &img_txt_page::cbb_speedChange);
    // Spin boxes also signal changes made by code; the slots check loading() to ignore those made
    // while filling.
    connect(ui->ud_stay, &QSpinBox::valueChanged, this, &img_txt_page::edt_stayChange);
    connect(ui->ud_frame, &QSpinBox::valueChanged, this, &img_txt_page::edt_frameChange);
    connect(ui->edt_frames, &QLineEdit::textChanged, this, &img_txt_page::edt_framesChange);
}

void img_txt_page::form_show() {
    loading_scope guard(panel());
    fill_effect_list(ui->cbb_tj, attr::effect_list::page, services().language_ini);
    // Refilling selects item 0, so the current file's effect is selected again afterwards; with no
    // file the list stays on item 0.
    if (file_struct* f = editing_file()) ui->cbb_tj->setCurrentIndex(attr::effect_item_of_value(f->In_Action));
}

void img_txt_page::load_captions(const LanguageFile& lang) {
    apply_caption_rows(this, kCaptions, lang);
    QHeaderView* header = ui->strg1->horizontalHeader();
    int grown = 0;
    for (int c = 0; c < 7; ++c) {
        const caption_row& r = kColumnCaptions[c];
        const QString key = QLatin1String(r.key);
        const QString text = lang.readString(QLatin1String(r.section), key, r.def ? QString::fromUtf8(r.def) : key);
        ui->strg1->horizontalHeaderItem(c)->setText(text);
        // The file column is skipped here and sized last from the room the others took.
        if (c == col_file) continue;
        // A longer caption (English) widens its column rather than being cut.
        const int width = std::max(kColumnWidths[c], header->sectionSizeHint(c));
        // Example: a Speed caption needing 70 pixels sets that column to 70 and adds 15 to grown;
        // the file column then gets 465 minus the total, unless its own caption needs more.
        grown += width - kColumnWidths[c];
        ui->strg1->setColumnWidth(c, width);
    }
    // The file column gives up that room: the grid keeps its width, so the
    // last columns stay in view wherever they are in Chinese.
    ui->strg1->setColumnWidth(col_file, std::max(header->sectionSizeHint(col_file), kColumnWidths[col_file] - grown));
    // Taken after the header work so refilling the lists in the new language and re-reading the
    // grid, whose effect names come from the list, write nothing to the model.
    loading_scope guard(panel());
    fill_effect_list(ui->cbb_tj, attr::effect_list::page, &lang);
    fill_speed_list(ui->cbb_speed, 32, &lang);
    load_file_grid();
}

int img_txt_page::file_row_count() const {
    const window_struct* w = editing_region();
    return w ? w->file_count : 0;
}

void img_txt_page::set_cell(int row, int column, const QString& text) {
    // Rows outside the grid are ignored, such as a page count reported for a row the grid does not
    // have.
    if (row < 0 || row >= ui->strg1->rowCount()) return;
    QTableWidgetItem* item = ui->strg1->item(row, column);
    // clearContents deletes the items, so a cell may have none and gets one made here.
    if (!item) ui->strg1->setItem(row, column, item = new QTableWidgetItem());
    item->setText(text);
}

void img_txt_page::load_file_grid() {
    loading_scope guard(panel());
    // Set before setCurrentCell below raises currentCellChanged, so strg1Click returns without
    // re-selecting a file.
    grid_tag_ = 1;
    window_struct* w = editing_region();
    const int n = w ? w->file_count : 0;
    ui->strg1->clearContents();
    ui->strg1->setRowCount(n + 1);
    file_struct* f = w ? w->first_file : nullptr;
    // Stops at file_count or at the list's end, whichever comes first.
    for (int i = 0; i < n && f; ++i, f = f->next) {
        set_cell(i, col_no, QString::number(i + 1));
        set_cell(i, col_file, f->path.str());
        set_cell(i, col_effect, effect_name_of(ui->cbb_tj->itemText(attr::effect_item_of_value(f->In_Action))));
        // The stored speed is the combo index; the grid shows it one-based, so index 0 shows 1.
        set_cell(i, col_speed, QString::number(f->In_Speed + 1));
        set_cell(i, col_stay, QString::number(f->Stay));
        set_cell(i, col_pages, QString::number(f->page_count));
        set_cell(i, col_page, shown_page(*f));
    }
    if (file_struct* cur = editing_file()) {
        ui->cbb_tj->setCurrentIndex(attr::effect_item_of_value(cur->In_Action));
        ui->cbb_tj->setEnabled(!render::is_gif_path(cur->path.str()));
        ui->cbb_speed->setCurrentIndex(cur->In_Speed);
        ui->ud_stay->setValue(cur->Stay);
        // The range first, so that the stored page is shown, not clamped away.
        ui->edt_frames->setText(QString::number(cur->page_count));
        edt_framesChange();
        ui->ud_frame->setValue(cur->current_page);
        ui->strg1->setCurrentCell(w->current_file_index, col_no);
    } else {
        ui->cbb_tj->setEnabled(true);
        ui->edt_frames->clear();
        ui->strg1->setCurrentCell(n, col_no);
    }
    grid_tag_ = 0;
}

void img_txt_page::show_page_count(const window_struct& region, int file_row, int page_count) {
    // Counts for any region but the edited one are dropped, since the grid shows only the edited
    // region.
    if (&region != editing_region()) return;
    loading_scope guard(panel());
    // file_row is one-based: file_row 3 writes grid row 2.
    set_cell(file_row - 1, col_pages, QString::number(page_count));
    if (file_row - 1 == region.current_file_index) {
        ui->edt_frames->setText(QString::number(page_count));
        // The page cell is rewritten too, because the new count changes how shown_page clamps the
        // stored page.
        if (region.current_file) set_cell(file_row - 1, col_page, shown_page(*region.current_file));
    }
}

void img_txt_page::redraw_current_region() {
    if (window_struct* w = editing_region()) draw_window_preview(w);
}

void img_txt_page::strg1Click() {
    const int row = ui->strg1->currentRow();
    // Ignores calls raised by the page's own filling, clicks on the empty row, and calls arriving
    // while a click is already being handled.
    if (grid_tag_ == 1 || loading() || row < 0 || row >= file_row_count()) return;
    grid_tag_ = 1;
    window_struct* w = editing_region();
    // Only a different row selects a file; if select_file fails the controls and preview stay as
    // they were, but the GIF rule below still applies to the region's current file.
    if (row != w->current_file_index && select_file(w, row)) {
        file_struct* f = w->current_file;
        {
            // The controls take the new file's values under the loading guard, so their slots
            // write nothing back; the page range is set before the page.
            loading_scope guard(panel());
            ui->cbb_tj->setCurrentIndex(attr::effect_item_of_value(f->In_Action));
            ui->cbb_speed->setCurrentIndex(f->In_Speed);
            ui->ud_stay->setValue(f->Stay);
            ui->edt_frames->setText(QString::number(f->page_count));
            edt_framesChange();
            ui->ud_frame->setValue(f->current_page);
        }
        draw_window_preview(w);
    }
    file_struct* f = w->current_file;
    // Runs on every accepted click, including one on the already current row, so a GIF is forced
    // back to action 0 each time.
    if (render::is_gif_path(f->path.str())) {
        // A GIF plays its own frames: it enters without an effect.
        f->In_Action = 0;
        loading_scope guard(panel());
        // Action 0 is shown as combo item 1, and that item's name goes into the file's effect
        // cell.
        ui->cbb_tj->setCurrentIndex(1);
        set_cell(w->current_file_index, col_effect, effect_name_of(ui->cbb_tj->itemText(1)));
        ui->cbb_tj->setEnabled(false);
    } else {
        ui->cbb_tj->setEnabled(true);
    }
    // Repaints so the delegate moves the current-row fill to the new row.
    ui->strg1->viewport()->update();
    grid_tag_ = 0;
}

void img_txt_page::strg1DblClick() { sbtn_editClick(); }

void img_txt_page::strg1MouseDown(const QPoint& pos) {
    const int row = ui->strg1->rowAt(pos.y());
    const int column = ui->strg1->columnAt(pos.x());
    // The menu opens only over the empty row or outside the cells; a right-click on a file row
    // does nothing.
    if (row < 0 || column < 0 || row >= file_row_count()) pm_open->popup(QCursor::pos());
}

void img_txt_page::sbtn_open_txtClick() {
    screen_struct* s = editing_screen();
    // Returns while a picture is still being read (checking_ set), so only one read runs at a
    // time.
    if (!s || checking_) return;
    ui->sbtn_open_txt->setEnabled(false);
    const file_choice chosen = choose_doc_file(choose_file, this, kOpenFilter, dialog_mode::open);
    QString told;
    // An empty path (no file chosen) skips the check and shows nothing; told receives the note for
    // a document that read only in part.
    const QString why = chosen.path.isEmpty() ? QString() : render::content_file_refusal(chosen.path, false, &told);
    if (!why.isEmpty()) message_box(why);
    if (!chosen.path.isEmpty() && why.isEmpty()) {
        // The early return leaves the button disabled until check_picture's finished handler
        // re-enables it.
        if (render::content_kind_of(chosen.path) == render::content_kind::picture && QFileInfo::exists(chosen.path))
            return check_picture(chosen.path);
        add_chosen(chosen.path, told);
    }
    ui->sbtn_open_txt->setEnabled(true);
}

void img_txt_page::check_picture(const QString& path) {
    plat::picture_request request;
    request.path = path;
    request.shown = QSize(1, 1);
    checking_ = std::make_unique<plat::PictureJob>(request);
    // Compared later so a picture is added only if the same region is still the edited one.
    const window_struct* chosen_for = editing_region();
    connect(checking_.get(), &plat::PictureJob::finished, this, [this, path, chosen_for] {
        const plat::picture_result result = checking_->result();
        // The job goes once its signal has returned.
        checking_.release()->deleteLater();
        ui->sbtn_open_txt->setEnabled(true);
        // A failed read is reported and nothing is added.
        if (!result.ok())
            message_box(plat::picture_failure_text(path, result));
        else if (editing_region() == chosen_for)
            add_chosen(path);
    });
    checking_->start();
}

void img_txt_page::add_chosen(const QString& path, const QString& told) {
    QString why;
    if (!add_file(editing_screen(), path, &why)) {
        message_box(why);
        return;
    }
    window_struct* w = editing_region();
    // The region's current file is taken as the one just added.
    file_struct* f = w->current_file;
    // GIFs enter with action 0, other files with 1, and every new file starts on page 1.
    f->In_Action = render::is_gif_path(path) ? 0 : 1;
    f->current_page = 1;
    // A document's pictures are read while the window goes on; one that
    // cannot be read is named as soon as that is known.
    render::tell_if_picture_unreadable(render::content_path(*f));
    draw_window_preview(w);
    load_file_grid();
    // A document that read only in part is the region's, and said so.
    if (!told.isEmpty()) message_box(told);
}

void img_txt_page::N2Click() { sbtn_open_txtClick(); }

void img_txt_page::sbtn_new_txtClick() {
    QString path, why;
    // Creates a text document under the program's doc/ folder, returning its path in path or the
    // reason in why; on failure only the message is shown.
    if (!render::create_text_document(editing_screen(), plat::programFile(QStringLiteral("doc/")), &path, &why)) {
        message_box(why);
        return;
    }
    load_file_grid();
    open_in_editor(path);
}

void img_txt_page::open_in_editor(const QString& path) {
    window_struct* w = editing_region();
    // Without an editor nothing opens, but the region is still redrawn and the grid refilled.
    if (text_editor_port* e = editor()) e->edit_document(path, w->Panel_Width + 21);
    redraw_current_region();
    load_file_grid();
}

void img_txt_page::sbtn_editClick() {
    window_struct* w = editing_region();
    if (!w) return;
    const int row = ui->strg1->currentRow();
    // The empty row or no selection: with no files at all a new text document is created,
    // otherwise nothing happens.
    if (row < 0 || row >= w->file_count) {
        if (w->file_count == 0) sbtn_new_txtClick();
        return;
    }
    // Makes the row's file current so the path read below is that row's.
    if (row != w->current_file_index) select_file(w, row);
    const QString path = w->current_file->path.str();
    if (render::is_editable_document(path)) open_in_editor(path);
}

void img_txt_page::sbtn_delClick() {
    // After deleting, the region is redrawn and the grid rebuilt from the model.
    delete_file(current_screen());
    redraw_current_region();
    load_file_grid();
}

void img_txt_page::cbb_tjChange(int index) {
    file_struct* f = editing_file();
    if (loading() || !f || index < 0) return;
    const int row = editing_region()->current_file_index;
    // The combo item index is converted to the stored action value; the grid shows the item's text
    // after its number.
    f->In_Action = attr::effect_value_of_item(index);
    set_cell(row, col_effect, effect_name_of(ui->cbb_tj->itemText(index)));
    // Shown at once, a page needs longer; random starts from the default.
    if (index == 0 || index == 1) {
        const int stay = index == 1 ? 10 : 5;
        // If the spin already holds the value, setValue raises no valueChanged, so edt_stayChange
        // is called directly to still write it. Example: item 1 with the spin at 10 writes 10 at
        // once.
        if (ui->ud_stay->value() == stay)
            edt_stayChange();
        else
            ui->ud_stay->setValue(stay);
    }
}

void img_txt_page::cbb_speedChange(int index) {
    file_struct* f = editing_file();
    if (loading() || !f || index < 0) return;
    // Index 4 is stored as 4 and shown as 5 in the grid.
    f->In_Speed = index;
    set_cell(editing_region()->current_file_index, col_speed, QString::number(index + 1));
}

void img_txt_page::edt_stayChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    f->Stay = ui->ud_stay->value();
    set_cell(editing_region()->current_file_index, col_stay, QString::number(f->Stay));
}

void img_txt_page::edt_framesChange() {
    // Never below 1: a file without a counted page still shows page 1.
    ui->ud_frame->setMaximum(std::max(1, ui->edt_frames->text().toInt()));
}

void img_txt_page::edt_frameChange() {
    file_struct* f = editing_file();
    if (loading() || !f) return;
    f->current_page = ui->ud_frame->value();
    // The spin keeps the page within 1 and the count; the cell is rewritten through shown_page.
    set_cell(editing_region()->current_file_index, col_page, shown_page(*f));
    redraw_current_region();
}

text_editor_port* img_txt_page::editor() const {
    // An editor set with set_text_editor wins; otherwise the created window named TForm7 is looked
    // up on each call and may be null.
    return editor_ ? editor_ : created_window_as<text_editor_port>(QStringLiteral("TForm7"));
}
