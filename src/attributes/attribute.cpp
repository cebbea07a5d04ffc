/*
 * Builds the attribute panel and routes the rest of the program's requests to its pages. The
 * constructor creates the resize timer. FormCreate puts one scroll area per page-table row into
 * the pgc1 stack and gives each a deferred_work that make_page runs. page() runs that job on
 * demand, and FormCreate does so for page 0 at once. A page made after creation catches up in
 * make_page with the colour lists, the shown state and the captions the panel already received.
 * Commits, colour lists, shows and captions reach pages through made_pages(), so an unmade page is
 * skipped and loads from the model when it is made.
 */
#include "attribute.h"

#include <QEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QWheelEvent>

#include "DocEdit.h"
#include "frame_controls.h"
#include "img_txt_page.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "program_page.h"
#include "screen_page.h"
#include "subtitle_page.h"
#include "ui_attribute.h"
#include "widgets/deferred_work.h"
#include "widgets/typed_spin_box.h"
#include "widgets/wheel_guard.h"

// Global panel pointer; the destructor clears it only while it still points at this panel, so a
// pointer to another panel is left alone.
TForm3* Form3 = nullptr;

namespace {

// Caption rows for the frame's own labels and buttons (object name, section, key, and on some rows
// one more text), applied by load_captions; each page loads its own captions.
const caption_row kFrameCaptions[] = {
    {"lbl_win_name", "attribute", "Name"},
    {"lbl_win_w", "attribute", "Width"},
    {"lbl_win_h", "attribute", "Height"},
    {"chk_win_frame", "attribute", "RegionBorder", "Region border"},
    {"rb_win_frame_single", "attribute", "SingleColor", "Single Color"},
    {"rb_win_frame_db", "attribute", "MultiColour", "Multi Colour"},
    {"lbl_win_frame_action", "attribute", "Method"},
    {"lbl_win_frame_speed", "attribute", "Speed"},
};

// A page not built yet: an empty page under its table name.
class empty_page : public attribute_page {
public:
    using attribute_page::attribute_page;
};

}  // namespace

// setupUi must come first, because FormCreate fills pgc1. The timer must exist before
// connect_frame connects its timeout. Its 200 ms interval is the delay between the last width or
// height edit and the preview redraw.
TForm3::TForm3(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm3>()) {
    ui->setupUi(this);
    tmr_key = new QTimer(this);
    tmr_key->setObjectName(QStringLiteral("tmr_key"));
    tmr_key->setInterval(200);
    // Handlers are connected only after FormCreate, so building page 0 and filling the frame's
    // lists runs none of them.
    FormCreate();
    connect_frame();
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormCreate() {
    // Scrollers are added in table order, so each one's stack index equals row.index; make_page
    // and the wheel handler depend on that when they read widget(index). Only the scroller is made
    // here, and the page waits for its job.
    for (const page_row& row : page_table()) {
        // The dock is often lower than a page: a page scrolls rather than
        // squeezing its rows into each other.
        auto* scroller = new QScrollArea(ui->pgc1);
        scroller->setObjectName(QLatin1String(row.name) + QStringLiteral("_scroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        ui->pgc1->addWidget(scroller);
        const int index = row.index;
        make_pages_[std::size_t(index)] =
            (new deferred_work(scroller, [this, index] { make_page(index); }))->when_shown(scroller);
    }
    // The screen's page is the one shown with no project open.
    page(0);
    window_frame().fill_lists();
    // The region border strip starts hidden; it is shown for a region node only.
    show_region_border_group(false);
    // created_ is set last, so page 0, made above, returns early from make_page's catch-up. Later
    // set_colour_lists, FormShow and load_captions calls reach it through made_pages.
    created_ = true;
}

// A row without a make function gets an empty_page, so every stack index holds a page of the row's
// name. setWidget hands the page to the scroller placed at the same index.
void TForm3::make_page(int index) {
    const page_row& row = page_table()[std::size_t(index)];
    attribute_page* p = row.make ? row.make(*this) : new empty_page(*this);
    p->setObjectName(QLatin1String(row.name));
    p->setWindowTitle(QString::fromUtf16(row.caption));
    pages_[std::size_t(index)] = p;
    static_cast<QScrollArea*>(ui->pgc1->widget(index))->setWidget(p);
    // The catch-up below is only for pages made after creation. Captions come last, after
    // form_show has (re)built the page's data lists.
    if (!created_) return;
    // colour_names_set_ tells "never set" apart from an empty list, so a list set empty is still
    // passed on.
    if (colour_names_set_) p->set_colour_lists(colour_names_);
    if (shown_) p->form_show();
    if (const LanguageFile* lang = services().language_ini) p->load_captions(*lang);
}

// pages_ entries stay null until make_page fills them; the result keeps table order.
std::vector<attribute_page*> TForm3::made_pages() const {
    std::vector<attribute_page*> made;
    for (attribute_page* p : pages_)
        if (p) made.push_back(p);
    return made;
}

// QComboBox::activated is emitted only on the operator's choice, so code that changes a combo runs
// no border handler. valueChanged and textChanged also fire for code changes, which is why those
// handlers check the loading flag and name_tag_.
void TForm3::connect_frame() {
    connect(ui->ud_win_x, &QSpinBox::valueChanged, this, &TForm3::edt_win_xChange);
    connect(ui->ud_win_y, &QSpinBox::valueChanged, this, &TForm3::edt_win_yChange);
    connect(ui->ud_win_w, &QSpinBox::valueChanged, this, &TForm3::edt_win_wChange);
    connect(ui->ud_win_h, &QSpinBox::valueChanged, this, &TForm3::edt_win_hChange);
    connect(ui->edt_win_name, &QLineEdit::textChanged, this, &TForm3::edt_win_nameChange);
    connect(tmr_key, &QTimer::timeout, this, &TForm3::tmr_keyTimer);
    connect(ui->chk_win_frame, &QCheckBox::clicked, this, &TForm3::chk_win_frameClick);
    connect(ui->rb_win_frame_single, &QRadioButton::clicked, this, &TForm3::rb_win_frame_singleClick);
    connect(ui->rb_win_frame_db, &QRadioButton::clicked, this, &TForm3::rb_win_frame_dbClick);
    connect(ui->cbb_win_frame_single, &QComboBox::activated, this, &TForm3::cbb_win_frame_singleChange);
    connect(ui->cbb_win_frame_db, &QComboBox::activated, this, &TForm3::cbb_win_frame_dbChange);
    connect(ui->cbb_win_frame_color, &QComboBox::activated, this, &TForm3::cbb_win_frame_colorChange);
    connect(ui->cbb_win_frame_action, &QComboBox::activated, this, &TForm3::cbb_win_frame_actionChange);
    connect(ui->cbb_win_frame_speed, &QComboBox::activated, this, &TForm3::cbb_win_frame_speedChange);
}

// An index outside 0..kPageCount-1 gives null. Otherwise the page's deferred job is run before
// pages_ is read; make_page is what fills pages_.
attribute_page* TForm3::page(int index) {
    if (index < 0 || index >= kPageCount) return nullptr;
    make_pages_[std::size_t(index)]->run();
    return pages_[std::size_t(index)];
}

// With name_tag_ at 1, edt_win_nameChange returns early, so the node text is shown but written
// neither to the model nor to the tree.
void TForm3::show_item_name(const QString& text) {
    name_tag_ = 1;
    ui->edt_win_name->setText(text);
    name_tag_ = 0;
}

void TForm3::set_geometry_edits_enabled(bool enabled) {
    for (QSpinBox* s : {ui->ud_win_x, ui->ud_win_y, ui->ud_win_w, ui->ud_win_h}) s->setEnabled(enabled);
}

void TForm3::show_region_border_group(bool shown) { ui->pnl_win_frame->setVisible(shown); }

// Index 0 gives level 0, index 1 gives level 1, and any region page (2 to 12) gives level 2.
// edt_win_nameChange uses the level to pick whether a name goes to the program, the region or
// nowhere. pgc1_tag_ is cleared after the switch in every case.
void TForm3::show_page(int index) {
    if (index < 0 || index >= kPageCount) return;
    node_level_ = index == 0 ? 0 : index == 1 ? 1 : 2;
    if (index == 1) pgc1_tag_ = 1;
    // The page is made before the stack switches to it, so the stack never shows an empty
    // scroller.
    page(index);
    ui->pgc1->setCurrentIndex(index);
    pgc1_tag_ = 0;
}

int TForm3::page_index() const { return ui->pgc1->currentIndex(); }

// The array order assumes x, y, width and height convert to 0 to 3; any other value gives null,
// and the callers then do nothing or read 0.
QSpinBox* TForm3::geometry_spin_box(geometry_field field) const {
    QSpinBox* const spins[4] = {ui->ud_win_x, ui->ud_win_y, ui->ud_win_w, ui->ud_win_h};
    const int i = int(field);
    return i >= 0 && i < 4 ? spins[i] : nullptr;
}

// setValue emits valueChanged, and so runs geometry_changed, only when the value differs. If the
// spin shows 100 and the canvas sends 100, no signal fires and the rule is called directly. If it
// sends 120, the signal runs the rule once and the check below skips a second call.
void TForm3::set_geometry_spin(geometry_field field, int value) {
    QSpinBox* s = geometry_spin_box(field);
    if (!s) return;
    const int before = s->value();
    s->setValue(value);
    // The canvas writes the region before it sets the spin: the rule must run
    // (limit, store, move) even when the spin showed that value already.
    if (s->value() == before && loading_flag_ != kLoading) geometry_changed(field);
}

// The guard keeps the width and height handlers from storing the screen's size into whatever
// region is current.
void TForm3::show_screen_size(int width, int height) {
    loading_scope guard(*this);
    ui->ud_win_w->setValue(width);
    ui->ud_win_h->setValue(height);
}

int TForm3::geometry_spin(geometry_field field) const {
    QSpinBox* s = geometry_spin_box(field);
    return s ? s->value() : 0;
}

void TForm3::stop_key_timer() { tmr_key->stop(); }

void TForm3::commit_pending_edits() {
    finish_typing(this);
    // Number typing is finished before the pages commit, and the pages commit before the text
    // editor is flushed.
    for (attribute_page* p : made_pages()) p->commit();
    // The text editor saves its typing as it closes; one left open (not
    // modal) is saved here.
    if (Form7) Form7->flush_typing();
}

void TForm3::commit_subtitle_editor() { commit_pending_edits(); }

namespace {
// These indexes must match the ts_img_txt and ts_single rows of the page table, since the
// static_casts below trust them.
constexpr int kImageTextPage = 2;
constexpr int kSubtitlePage = 4;
}

// A page not made yet has no editor and no grid to keep up to date: it
// loads them from the model when it is first shown.
void TForm3::load_subtitle_editor(const window_struct* region) {
    if (auto* subtitles = static_cast<subtitle_page*>(pages_[kSubtitlePage])) subtitles->load_editor(region);
}

// Null while the subtitle page is unmade: an editor that does not exist yet holds no unsaved
// document.
const QTextDocument* TForm3::unsaved_subtitle(const QString& path) const {
    const auto* subtitles = static_cast<const subtitle_page*>(pages_[kSubtitlePage]);
    return subtitles ? subtitles->unsaved_document(path) : nullptr;
}

void TForm3::show_page_count(const window_struct& region, int file_row, int page_count) {
    if (auto* files = static_cast<img_txt_page*>(pages_[kImageTextPage])) files->show_page_count(region, file_row, page_count);
}

// Unlike show_page_count, this goes through page(), so it makes the image/text page if needed.
void TForm3::load_file_grid() { static_cast<img_txt_page*>(page(kImageTextPage))->load_file_grid(); }

// page(0) was made in FormCreate. Each string sets one summary row in order; rows past the list's
// end are not touched.
void TForm3::fill_screen_summary(const QStringList& rows) {
    auto* screen = static_cast<screen_page*>(page(0));
    for (int r = 0; r < rows.size(); ++r) screen->set_summary(r, rows[r]);
}

// The screen's page is made with the panel.
QString TForm3::screen_summary(int row) const { return static_cast<screen_page*>(pages_[0])->summary(row); }

// Only the current program is loaded. load() expects its caller to hold the loading guard, and
// this method takes none itself.
void TForm3::fill_program_page(program_struct* program) {
    if (program && program == editing_program()) page(1)->load();
}

void TForm3::set_program_border_group_enabled(bool enabled) {
    static_cast<program_page*>(page(1))->set_frame_group_enabled(enabled);
}

void TForm3::load_region_border(window_struct* region) {
    // Only the current region's border is loaded; any other region changes nothing.
    if (region && region == editing_region()) load_window_frame();
}

void TForm3::load_region_page(int type) {
    const page_row* row = page_of_region(type);
    if (!row) return;
    // show_page already makes the page, so the page() call below only looks it up before loading.
    show_page(row->index);
    page(row->index)->load();
}

// The names are stored before the loop, so a page made later gets the same lists. The frame's own
// colour combo is filled against the current screen.
void TForm3::set_colour_lists(const QStringList& names) {
    ui->cbb_win_frame_color->set_colour_items(names, current_screen());
    colour_names_ = names;
    colour_names_set_ = true;
    for (attribute_page* p : made_pages()) p->set_colour_lists(names);
}

void TForm3::set_rb_frame_db_enabled(bool enabled) {
    static_cast<program_page*>(page(1))->set_multi_colour_enabled(enabled);
}

void TForm3::btn_settingClick() { emit screen_parameters_requested(); }

void TForm3::FormShow() {
    // shown_ never goes back to false, so a page made at any time after the first show runs
    // form_show once.
    shown_ = true;
    for (attribute_page* p : made_pages()) p->form_show();
}

void TForm3::FormDeactivate() { commit_pending_edits(); }

// The wheel anywhere on the panel scrolls the page shown: the name, the
// geometry and the region border lie beside the page. A wheel from within the
// page has had its turn there.
void TForm3::wheelEvent(QWheelEvent* e) {
    // The wheel position is mapped into pgc1. Inside pgc1 the event is ignored, so Qt passes it on
    // to the parent the way it does with any ignored wheel. Outside, for example over the name
    // edit, it is forwarded to the current page's viewport at the mapped point.
    auto* scroller = qobject_cast<QScrollArea*>(ui->pgc1->currentWidget());
    const QPointF at = ui->pgc1->mapFrom(this, e->position());
    if (!scroller || ui->pgc1->rect().contains(at.toPoint())) {
        e->ignore();
        return;
    }
    // A scroll area takes the wheel through its viewport.
    QWidget* view = scroller->viewport();
    // Acceptance follows send_wheel's result, so a wheel the page did not use can still go to the
    // parent.
    e->setAccepted(send_wheel(view, *e, view->mapFrom(this, e->position())));
}

void TForm3::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a show made by the program runs FormShow.
    if (!e->spontaneous()) FormShow();
}

void TForm3::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // ActivationChange is sent on both gaining and losing activation; only the loss commits
    // pending edits.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}

void TForm3::load_captions() {
    const LanguageFile* lang = services().language_ini;
    // Without a language file nothing is changed, and the texts already on the controls stay.
    if (!lang) return;
    apply_caption_rows(this, kFrameCaptions, *lang);
    window_frame().load_captions(*lang);
    for (attribute_page* p : made_pages()) p->load_captions(*lang);
}
