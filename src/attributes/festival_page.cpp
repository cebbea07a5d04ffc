/*
 * Edits a region's festival list, kept as entries in the region's Text that the festival helpers
 * split, parse, append to, edit and remove. load rebuilds the tree view from them. Adding a new
 * entry, one default festival or all of them, and deleting or clearing, go through the helpers and
 * then reload the whole list. Editing the chosen entry's kind, month, day or text changes only
 * that tree row. Selecting a row fills the edit controls, stores the row as the region's selected
 * festival and redraws; font name, size and colour are stored on the region directly.
 */
#include "festival_page.h"

#include <QMenu>
#include <QValidator>

#include "attribute.h"
#include "glyph_page.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "panel_controls.h"
#include "ui_festival_page.h"

namespace {

// The default festivals' menu items, by tag; the first seven are lunar.
const char16_t* const kMenuItems[] = {
    u"正月初一 ( 春节 )&",   u"正月十五 ( 元宵节 )&",    u"五月初五 ( 端午节 )&",  u"七月初七 ( 七夕 )&",
    u"八月十五 ( 中秋节 )&", u"九月初九 ( 重阳节 )&",    u"腊月初八 ( 腊八节 )&",  u"1月1日 ( 元旦 )& ",
    u"2月14日 ( 情人节 )& ", u"3月8日 ( 国际妇女节 )& ", u"4月1日 ( 愚人节 )& ",   u"6月1日 ( 国际儿童节 )& ",
    u"9月10日 ( 教师节 )& ", u"10月1日 ( 国庆节 )& ",    u"12月25日 ( 圣诞节 )& ",
};
// Menu tags below this go into the lunar submenu, the rest into the solar one.
constexpr int kLunarItems = 7;
// The raw entry text added by the new-festival button itself.
const QString kNewEntry = QStringLiteral(u"1|?|0x0101|?|新建节日");
constexpr message_text kTooMany{"TooManyFestivals", "Too many festivals", u"节日过多"};

// The text box takes no separator and no line break (they would split the
// entry into others).
class festival_text_validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override { return festival::text_allowed(text) ? Acceptable : Invalid; }
};

// Example: month 3, day 8 gives " 3 - 8 ".
QString date_column(int month, int day) {
    return QStringLiteral(" %1 - %2 ").arg(QString::number(month), QString::number(day));
}

// Puts the loading guard up for a write and takes it down again.
struct write_guard {
    TForm3& panel;
    // The destructor always sets the flag to 0, whatever it held before the guard.
    explicit write_guard(TForm3& p) : panel(p) { panel.set_loading_flag(kLoading); }
    ~write_guard() { panel.set_loading_flag(0); }
};

}  // namespace

festival_page::festival_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_festivel>()) {
    ui->setupUi(this);
    fill_number_items(ui->cbb_fest_month, 1, 12);
    fill_number_items(ui->cbb_fest_day, 1, 31);
    // The validator is parented to the line edit, so Qt deletes it with the box.
    ui->edt_fest_text->setValidator(new festival_text_validator(ui->edt_fest_text));
    fill_font_list(ui->cbb_fest_font_name);
    build_menu();
    connect_controls();
}

festival_page::~festival_page() = default;

void festival_page::build_menu() {
    // Owned by the page through its QObject parent.
    pm_festival_ = new QMenu(this);
    pm_festival_->setObjectName(QStringLiteral("pm_festival"));
    QMenu* lunar = pm_festival_->addMenu(QStringLiteral(u"农历节日&"));
    QMenu* solar = pm_festival_->addMenu(QStringLiteral(u"公历节日&"));
    for (int tag = 0; tag < int(std::size(kMenuItems)); ++tag) {
        QAction* a = (tag < kLunarItems ? lunar : solar)->addAction(QString::fromUtf16(kMenuItems[tag]));
        // Each action keeps its index into kMenuItems as a Tag property, and its click passes the
        // same index to N5Click, which picks it from the default festivals list.
        a->setProperty("Tag", tag);
        connect(a, &QAction::triggered, this, [this, tag] { N5Click(tag); });
    }
    QAction* all = pm_festival_->addAction(QStringLiteral(u"添加所有节日&"));
    all->setObjectName(QStringLiteral("N12"));
    connect(all, &QAction::triggered, this, &festival_page::N12Click);
    // The menu is attached to the new-festival button, whose own click is connected separately to
    // add a new entry.
    ui->btn_new_festival->setMenu(pm_festival_);
}

void festival_page::connect_controls() {
    connect(ui->btn_new_festival, &QToolButton::clicked, this, &festival_page::btn_new_festivalClick);
    connect(ui->btn_del_festival, &QToolButton::clicked, this, &festival_page::btn_del_festivalClick);
    connect(ui->btn_fest_clear, &QToolButton::clicked, this, &festival_page::btn_fest_clearClick);
    connect(ui->lv_festival, &QTreeWidget::itemSelectionChanged, this, &festival_page::lv_festivalClick);
    connect(ui->cbb_date_type, &QComboBox::activated, this, &festival_page::cbb_date_typeChange);
    connect(ui->cbb_fest_month, &QComboBox::activated, this, &festival_page::cbb_fest_monthChange);
    connect(ui->cbb_fest_day, &QComboBox::activated, this, &festival_page::cbb_fest_dayChange);
    connect(ui->edt_fest_text, &QLineEdit::textEdited, this, &festival_page::edt_fest_textChange);
    connect(ui->cbb_fest_font_name, &QComboBox::activated, this, &festival_page::cbb_fest_font_nameChange);
    connect(ui->ud_fest_font_size, &QSpinBox::valueChanged, this, &festival_page::edt_fest_font_sizeChange);
    connect(ui->cbb_fest_font_color, &QComboBox::activated, this, &festival_page::cbb_fest_font_colorChange);
}

void festival_page::form_show() { refill_font_list(ui->cbb_fest_font_name); }

void festival_page::set_colour_lists(const QStringList& names) {
    ui->cbb_fest_font_color->set_colour_items(names, current_screen());
}

// ---- Filling

void festival_page::load() {
    // Rebuilds the tree from scratch and re-enables the edit group, which lv_festivalClick
    // disables when no row is chosen.
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    ui->lv_festival->clear();
    set_enabled_tree(ui->grp_festival, true);
    select_text(ui->cbb_fest_font_name, w->Font_Name.str());
    ui->ud_fest_font_size->setValue(w->Font_Size);
    // A colour beyond the list clears the selection rather than showing another colour.
    ui->cbb_fest_font_color->setCurrentIndex(w->Font_Color < ui->cbb_fest_font_color->count() ? w->Font_Color : -1);
    for (const QString& entry : festival::entries(w->Text)) {
        // Entries with no fields get no tree row.
        if (festival::fields(entry).isEmpty()) continue;
        const festival::row r = festival::row_of(entry);
        const QString kind =
            r.kind >= 0 && r.kind < ui->cbb_date_type->count() ? ui->cbb_date_type->itemText(r.kind) : QString();
        new QTreeWidgetItem(ui->lv_festival, {kind, date_column(r.month, r.day), r.text});
    }
}

// ---- The list

void festival_page::add_entries(const QStringList& added) {
    window_struct* w = editing_region();
    // Nothing is added while loading; when the text would grow too long a message is shown, and
    // load runs in every other case to show the list as stored.
    if (loading() || !w) return;
    if (festival::append(&w->Text, added) == festival::outcome::too_long) message_box(language_text_or(kTooMany));
    load();
}

void festival_page::btn_new_festivalClick() { add_entries({kNewEntry}); }

void festival_page::N5Click(int tag) {
    // The tag indexes the default festivals list; a tag outside it adds nothing.
    const QStringList& all = attr::default_festivals();
    if (tag >= 0 && tag < all.size()) add_entries({all[tag]});
}

void festival_page::N12Click() { add_entries(attr::default_festivals()); }

int festival_page::chosen_row() const {
    QTreeWidgetItem* item = ui->lv_festival->currentItem();
    // The current item counts only while it is selected, so with the selection cleared no row is
    // chosen (-1).
    return item && item->isSelected() ? ui->lv_festival->indexOfTopLevelItem(item) : -1;
}

void festival_page::btn_del_festivalClick() {
    window_struct* w = editing_region();
    const int row = chosen_row();
    if (loading() || !w || row < 0) return;
    festival::remove(&w->Text, row);
    load();
    draw_window_preview(w);
}

void festival_page::btn_fest_clearClick() {
    window_struct* w = editing_region();
    // Clearing removes every entry, but only while some row is chosen.
    if (loading() || !w || chosen_row() < 0) return;
    w->Text.clear();
    load();
    draw_window_preview(w);
}

void festival_page::lv_festivalClick() {
    window_struct* w = editing_region();
    const int row = chosen_row();
    if (loading() || !w) return;
    // Without a chosen row the edit group is disabled and the stored selected festival is left
    // unchanged.
    if (row < 0) {
        set_enabled_tree(ui->grp_festival, false);
        return;
    }
    set_enabled_tree(ui->grp_festival, true);
    {
        write_guard guard(panel());
        const QStringList entries = festival::entries(w->Text);
        if (row < entries.size() && festival::fields(entries[row]).size() > 2) {
            const festival::row r = festival::row_of(entries[row]);
            // A kind other than 0 or 1 shows as item 0; month and day items are the value minus
            // one, so month 12 is item 11.
            ui->cbb_date_type->setCurrentIndex(r.kind >= 0 && r.kind < 2 ? r.kind : 0);
            ui->cbb_fest_month->setCurrentIndex(r.month - 1);
            ui->cbb_fest_day->setCurrentIndex(r.day - 1);
            ui->edt_fest_text->setText(r.text);
        }
    }
    // Stored and redrawn even when the entry had too few fields to fill the controls.
    w->selected_festival() = row;
    draw_window_preview(w);
}

// ---- The chosen entry

bool festival_page::edit_chosen(festival::field_kind which, const QString& value) {
    // Returns true only when festival::edit reports a change, and writes nothing while loading or
    // without a chosen row. On too_long it shows the message and refills the controls from the
    // entry as it stayed.
    window_struct* w = editing_region();
    const int row = chosen_row();
    if (loading() || !w || row < 0) return false;
    festival::outcome result;
    {
        write_guard guard(panel());
        result = festival::edit(&w->Text, row, which, value);
    }
    if (result == festival::outcome::too_long) {
        message_box(language_text_or(kTooMany));
        lv_festivalClick();  // the box shows the entry as it stayed
    }
    return result == festival::outcome::changed;
}

// Refreshes only the date column of one tree row from the stored entry.
void festival_page::show_date(int row) {
    window_struct* w = editing_region();
    const QStringList entries = festival::entries(w->Text);
    if (row >= entries.size()) return;
    const festival::row r = festival::row_of(entries[row]);
    ui->lv_festival->topLevelItem(row)->setText(1, date_column(r.month, r.day));
}

void festival_page::cbb_date_typeChange() {
    const int item = ui->cbb_date_type->currentIndex();
    // The kind is stored as its item index, while the tree shows the item's text.
    if (item < 0 || !edit_chosen(festival::field_kind::kind, QString::number(item))) return;
    ui->lv_festival->currentItem()->setText(0, ui->cbb_date_type->itemText(item));
}

void festival_page::cbb_fest_monthChange() {
    const int item = ui->cbb_fest_month->currentIndex();
    // Month items start at 1, so item 0 stores "1"; the day combo below works the same way.
    if (item < 0 || !edit_chosen(festival::field_kind::month, QString::number(item + 1))) return;
    show_date(chosen_row());
}

void festival_page::cbb_fest_dayChange() {
    const int item = ui->cbb_fest_day->currentIndex();
    if (item < 0 || !edit_chosen(festival::field_kind::day, QString::number(item + 1))) return;
    show_date(chosen_row());
}

void festival_page::edt_fest_textChange() {
    const QString text = ui->edt_fest_text->text();
    if (!edit_chosen(festival::field_kind::text, text)) return;
    // Only a text edit redraws the preview; kind, month and day edits update the tree row alone.
    ui->lv_festival->currentItem()->setText(2, text);
    draw_window_preview(editing_region());
}

// ---- Font

void festival_page::cbb_fest_font_nameChange() {
    window_struct* w = editing_region();
    if (loading() || !w || ui->cbb_fest_font_name->currentIndex() < 0) return;
    w->Font_Name = ui->cbb_fest_font_name->currentText();
    draw_window_preview(w);
}

void festival_page::edt_fest_font_sizeChange() {
    window_struct* w = editing_region();
    if (loading() || !w) return;
    // The spin value is narrowed to a byte.
    w->Font_Size = u8(ui->ud_fest_font_size->value());
    draw_window_preview(w);
}

void festival_page::cbb_fest_font_colorChange() {
    window_struct* w = editing_region();
    if (loading() || !w || ui->cbb_fest_font_color->currentIndex() < 0) return;
    // The colour is stored as its item index, the same index load selects.
    w->Font_Color = u8(ui->cbb_fest_font_color->currentIndex());
    draw_window_preview(w);
}
