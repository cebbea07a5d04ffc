/*
 * Builds 32 hidden TScrollBoxEx panels, each wrapped in a pool_slot, and filters the events of the
 * panels and the content area. bind_region_panel gives one region the first hidden slot, while
 * rebind_region_panels either hides every bound panel or binds regions to slots by position, with
 * loading_flag at 85 meanwhile. Panel signals run selection (also in the tree), the size hint and
 * outline, and the copy of geometry into the region and the attribute spins. Arrow and WASD keys
 * align or stretch the selected region, and a 20 ms timer drives tmr_playTimer.
 */
#include "display.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "ScrollBoxEx.h"
#include "ShowHint.h"
#include "attribute_port.h"
#include "model/services.h"
#include "panel_geometry.h"
#include "picture_box.h"
#include "platform/keystate.h"
#include "program.h"
#include "ui_display.h"

// Set by the first canvas constructed and cleared by its destructor.
TForm4* Form4 = nullptr;

// A pool panel as the model sees it. Going back to the pool (hidden) clears
// the region's pointer, so the region cannot reach the panel once another
// region holds it.
class TForm4::pool_slot : public RegionPanel {
public:
    TScrollBoxEx* box = nullptr;
    window_struct* region = nullptr;

    // Links both ways; slot_of finds a region's slot by comparing region_panel with each slot
    // pointer.
    void bind(window_struct* w) {
        region = w;
        w->region_panel = this;
    }
    void setDesignMode(bool on) override { box->SetDesignMode(on); }
    void hide() override {
        box->SetDesignMode(false);
        box->hide();
        // Only cleared while the region still points here, so a region already bound to another
        // slot keeps that link.
        if (region && region->region_panel == this) region->region_panel = nullptr;
        region = nullptr;
    }
    void repaintPicture() override { box->client_picture()->update(); }
    QImage* picture() override { return &box->picture_bitmap(); }
};

void run_pending_messages() {
    // A project being read is shown once, when the reader selects its first nodes.
    if (services().project_loading == 85) return;
    // User input is held back so mouse and key handlers are not re-entered mid-handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TForm4::TForm4(QWidget* parent) : QWidget(parent), ui(new Ui::TForm4) {
    ui->setupUi(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    ui->sbx_panel->installEventFilter(this);

    for (int k = 0; k < kPoolSize; ++k) {
        auto* box = new TScrollBoxEx(ui->sbx_panel);
        box->hide();
        // Placeholder bounds; every bind sets the region's own panel geometry.
        box->SetBounds(10, 10, width() / 3, height() / 3);
        box->SetGripSize(5);
        // Tags run 1..32 and names panel1..panel32.
        box->tag = k + 1;
        box->setObjectName(QStringLiteral("panel%1").arg(k + 1));
        box->installEventFilter(this);
        connect(box, &TScrollBoxEx::mouse_down, this, &TForm4::select_region_panel);
        connect(box, &TScrollBoxEx::mouse_up, this, &TForm4::store_region_panel_geometry);
        connect(box, &TScrollBoxEx::resized, this, &TForm4::show_region_panel_size);
        connect(box, &TScrollBoxEx::double_clicked, this, &TForm4::sbx_panelDblClick);
        // One selection frame: the panel that takes design mode takes it alone.
        connect(box, &TScrollBoxEx::design_mode_entered, this, [this](TScrollBoxEx* on) {
            for (pool_slot* s : pool_)
                if (s->box != on) s->box->SetDesignMode(false);
        });
        pool_[k] = new pool_slot;
        pool_[k]->box = box;
    }
    img_top()->reset_bitmap(Qt::black);

    tmr_play = new QTimer(this);
    tmr_play->setObjectName(QStringLiteral("tmr_play"));
    // 20 ms gives about 50 ticks a second, running from construction on.
    tmr_play->setInterval(20);
    connect(tmr_play, &QTimer::timeout, this, &TForm4::tmr_playTimer);
    tmr_play->start();

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus moving from this canvas or a child to a widget outside it, or to none, drops every
        // panel out of design mode.
        if (old && (old == this || isAncestorOf(old)) && !(now && (now == this || isAncestorOf(now)))) FormDeactivate();
    });
    if (!Form4) Form4 = this;
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
    for (pool_slot* s : pool_) {
        // Regions outlive the canvas, so their pointers to the slots deleted here are cleared
        // first.
        if (s->region && s->region->region_panel == s) s->region->region_panel = nullptr;
        delete s;
    }
    delete ui;
}

picture_box* TForm4::img_top() const { return ui->img_top; }
QWidget* TForm4::sbx_panel() const { return ui->sbx_panel; }
// An index outside 0..31 gives null instead of indexing past the array.
TScrollBoxEx* TForm4::pool_panel(int k) const { return k >= 0 && k < kPoolSize ? pool_[k]->box : nullptr; }

TForm4::pool_slot* TForm4::slot_of(const window_struct* region) const {
    if (!region) return nullptr;
    for (pool_slot* s : pool_)
        if (region->region_panel == s) return s;
    return nullptr;
}

TScrollBoxEx* TForm4::panel_of(const window_struct* region) const {
    pool_slot* s = slot_of(region);
    return s ? s->box : nullptr;
}

program_struct* TForm4::current_program_with_region() const {
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    if (!list || list->program_count <= 0 || !list->current_program) return nullptr;
    program_struct* p = list->current_program;
    // Null unless there is a screen, a play list with programs, a current program, and in it a
    // region count above 0 and a current region.
    return p->region_count > 0 && p->current_region ? p : nullptr;
}

// ---------------------------------------------------------------------------
// Binding

bool TForm4::bind_region_panel(screen_struct* screen) {
    play_list_struct* list = screen ? screen->play_list : nullptr;
    if (!list || list->program_count <= 0 || !list->current_program) return false;
    window_struct* w = list->current_program->region_count > 0 ? list->current_program->current_region : nullptr;
    if (!w) return false;
    // Visible panels are in use, so the first hidden one in pool order is taken; with all 32
    // visible the region stays untouched.
    for (pool_slot* s : pool_) {
        if (!s->box->isHidden()) continue;
        s->bind(w);
        s->box->SetBounds(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height);
        run_pending_messages();
        s->box->show();
        return true;
    }
    return false;
}

void TForm4::rebind_region_panels(bool hide_only) {
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    if (!list || list->program_count <= 0 || !list->current_program) return;
    program_struct* p = list->current_program;
    if (p->region_count <= 0 || !p->first_region) return;
    // The guard keeps show_region_panel_size, which runs as hidden panels are shown, from showing
    // the hint or entering design mode.
    loading_flag = 85;
    window_struct* w = p->first_region;
    if (hide_only) {
        // Walks region_count regions from first_region along next.
        for (i32 k = 0; k < p->region_count; ++k, w = w->next) {
            if (!w->region_panel) continue;
            w->region_panel->setDesignMode(false);
            run_pending_messages();
            w->region_panel->hide();
        }
    } else {
        ++full_rebinds_;
        for (i32 k = 0; k < p->region_count; ++k, w = w->next) {
            // Subtitle regions load the editor even when they are beyond the pool.
            if (w->type == REGION_SUBTITLE && attr_) attr_->load_subtitle_editor(w);
            // With 40 regions, regions 0..31 take slots 0..31 and regions 32..39 get null.
            if (k >= kPoolSize) {
                // Beyond the pool: shown nowhere, and pointing at no panel.
                w->region_panel = nullptr;
                continue;
            }
            pool_slot* s = pool_[k];
            s->bind(w);
            s->box->SetBounds(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height);
            // The current region follows the loop, so afterwards it is the last region bound:
            // index 31 for 40 regions.
            p->current_region = w;
            p->current_region_index = k;
            draw_window_preview(w);
            s->box->SetDesignMode(false);
            s->box->show();
        }
    }
    // Reset to 0, not to the value held before.
    loading_flag = 0;
}

void TForm4::forget_regions() {
    for (pool_slot* s : pool_) {
        // Regions are not touched: their region_panel pointers stay as they were.
        s->region = nullptr;
        s->box->SetDesignMode(false);
        s->box->hide();
    }
}

void TForm4::place_panel_area(const program_struct* program) {
    // The border strip is redrawn only when its width changes.
    keep_border_of_width(border_width_of(program));
    if (program && program->Frame) {
        const int b = program->Frame_Width;
        // A 200x100 canvas with Frame_Width 4 puts sbx_panel at (4,4) with size 192x92; std::max
        // keeps sizes at 0 or more when the border is wider than half the canvas.
        ui->sbx_panel->setGeometry(b, b, std::max(0, width() - 2 * b), std::max(0, height() - 2 * b));
    } else {
        ui->sbx_panel->setGeometry(0, 0, width(), height());
    }
}

void TForm4::set_screen_size(int w, int h) { resize(bounded_screen_size(w, h)); }

void TForm4::place_region_panel(window_struct* region) {
    // A region beyond the pool has no panel and is left alone.
    if (TScrollBoxEx* box = panel_of(region)) {
        box->SetBounds(region->Panel_Left, region->Panel_Top, region->Panel_Width, region->Panel_Height);
        box->SetDesignMode(true);
    }
}

// ---------------------------------------------------------------------------
// Mouse on the panels

void TForm4::select_region_panel(TScrollBoxEx* sender, Qt::MouseButton, Qt::KeyboardModifiers) {
    // With left Ctrl held, the selection stays as it is, since the press starts a canvas drag.
    if (!plat::left_ctrl_down()) {
        program_struct* p = current_program_with_region();
        if (!p) return;
        window_struct* w = p->first_region;
        for (i32 k = 0; k < p->region_count; ++k, w = w->next) {
            if (panel_of(w) == sender) {
                // The tree node index is the region's position in the list; every other bound
                // panel leaves design mode.
                if (tree_) tree_->select_region_node(k);
            } else if (w->region_panel) {
                w->region_panel->setDesignMode(false);
            }
        }
        run_pending_messages();
        // Entering design mode fires design_mode_entered, which clears it from every other panel.
        sender->SetDesignMode(true);
    }
    run_pending_messages();
    if (!hasFocus()) setFocus();
}

void TForm4::show_region_panel_size(TScrollBoxEx* sender) {
    picture_box* pic = sender->client_picture();
    pic->reset_bitmap(Qt::black);
    // Flags that the preview must be redrawn at the next mouse release.
    panels_resized = 1;
    if (sender->dragging() && loading_flag != 85 && Form17) {
        const QString text =
            QStringLiteral("%1 x %2").arg(QString::number(sender->width()), QString::number(sender->height()));
        QPoint at = sender->last_pointer();
        // The pointer is global, so it is mapped into the hint's parent and the hint is shown 40
        // pixels above it.
        if (QWidget* host = Form17->parentWidget()) at = host->mapFromGlobal(at);
        Form17->show_text(text, at - QPoint(0, 40));
    }
    QImage& b = pic->bitmap;
    // A one-pixel white frame (0xFFFFFF) along the top and bottom rows and the left and right
    // columns.
    for (int x = 0; x < b.width(); ++x) b.setPixel(x, 0, 0xFFFFFF), b.setPixel(x, b.height() - 1, 0xFFFFFF);
    for (int y = 0; y < b.height(); ++y) b.setPixel(0, y, 0xFFFFFF), b.setPixel(b.width() - 1, y, 0xFFFFFF);
    pic->update();
    run_pending_messages();
    // A panel that gets its size while the panels are rebound (Qt delivers
    // the size of a hidden panel as it is shown) is not being edited.
    if (loading_flag != 85) sender->SetDesignMode(true);
}

void TForm4::store_region_panel_geometry() {
    program_struct* p = current_program_with_region();
    if (p) {
        window_struct* w = p->current_region;
        if (TScrollBoxEx* box = panel_of(w)) {
            w->Panel_Top = box->y();
            w->Panel_Left = box->x();
            w->Panel_Width = box->width();
            w->Panel_Height = box->height();
        }
        if (attr_) {
            const int before = attr_->loading_flag();
            // Under guard 85 the spins only show the values, so nothing is written back into the
            // region.
            attr_->set_loading_flag(85);
            attr_->set_geometry_spin(geometry_field::x, w->Panel_Left);
            attr_->set_geometry_spin(geometry_field::y, w->Panel_Top);
            attr_->set_geometry_spin(geometry_field::width, w->Panel_Width);
            attr_->set_geometry_spin(geometry_field::height, w->Panel_Height);
            attr_->stop_key_timer();
            // An earlier 85 is kept; any other earlier value becomes 0.
            attr_->set_loading_flag(before == 85 ? 85 : 0);
        }
        // The preview is redrawn once, after a resize; a plain move skips it.
        if (panels_resized == 1) {
            panels_resized = 0;
            draw_window_preview(w);
        }
    }
    hide_hint();
}

void TForm4::hide_hint() {
    if (Form17 && Form17->isVisible()) Form17->hide();
}

// ---------------------------------------------------------------------------
// Content area

void TForm4::sbx_panelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers) {
    // A press on the empty content area takes every panel out of design mode.
    for (pool_slot* s : pool_) s->box->SetDesignMode(false);
    run_pending_messages();
    // With a level-2 node selected in the tree, its parent program node is selected instead.
    if (!plat::left_ctrl_down() && tree_ && tree_->selected_level() == 2)
        tree_->select_parent_program_node();
    if (!hasFocus()) setFocus();
}

void TForm4::sbx_panelDblClick() {
    // Acts only outside a rebind and with a level-2 node selected.
    if (loading_flag != 85 && tree_ && tree_->selected_level() == 2) N10Click();
    hide_hint();
}

// The operator drags the whole canvas with the left Ctrl key held (the right
// one selects as a plain press does); its place
// in the scroll box is not kept. Presses, moves and releases of that drag
// are taken from the panel or content area that got the press.
bool TForm4::start_window_drag(QObject* source, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress) {
        // Only a left press with left Ctrl on a canvas that has a parent starts a drag; false lets
        // the event go on as usual.
        if (me->button() != Qt::LeftButton || !plat::left_ctrl_down() || !parentWidget()) return false;
        if (auto* box = qobject_cast<TScrollBoxEx*>(source))
            select_region_panel(box, me->button(), me->modifiers());
        else
            sbx_panelMouseDown(me->button(), me->modifiers());
        window_drag_ = true;
        // A canvas at (100,50) pressed at global (130,70) keeps the offset (30,20); a move to
        // (200,90) then places it at (170,70), so the point under the cursor stays put.
        window_drag_offset_ = me->globalPosition().toPoint() - pos();
        return true;
    }
    if (!window_drag_) return false;
    if (e->type() == QEvent::MouseMove) {
        move(me->globalPosition().toPoint() - window_drag_offset_);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        window_drag_ = false;
        if (!hasFocus()) setFocus();
    }
    // While a drag is on, every move and release from these sources is consumed.
    return true;
}

bool TForm4::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watched_viewport_ && e->type() == QEvent::Resize) {
        // A viewport resize relays the layout but is not consumed.
        FormResize();
        return false;
    }
    // Events of other objects get the default handling.
    if (!qobject_cast<TScrollBoxEx*>(watched) && watched != ui->sbx_panel) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (start_window_drag(watched, e)) return true;
        if (watched == ui->sbx_panel && e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            sbx_panelMouseDown(me->button(), me->modifiers());
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ui->sbx_panel) sbx_panelDblClick();
        break;
    case QEvent::Resize:
        if (watched == ui->sbx_panel) sbx_panelResize();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Keys

void TForm4::keyPressEvent(QKeyEvent* e) { FormKeyDown(e->key(), e->modifiers()); }
void TForm4::keyReleaseEvent(QKeyEvent*) { FormKeyUp(); }

void TForm4::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    struct key_row {
        int key, alt;
        unsigned shift_mask, button_mask;
        void (TForm4::*align)();
    };
    // Each row pairs an arrow key with a letter. Shift stretches by shift_mask, a held right mouse
    // button stretches by button_mask, and otherwise the align handler runs: Shift+Left gives
    // stretch_region(0x10) and a plain Up gives N14Click.
    static const key_row rows[] = {
        {Qt::Key_Left, Qt::Key_A, 0x10, 0x01, &TForm4::N12Click},
        {Qt::Key_Right, Qt::Key_D, 0x20, 0x02, &TForm4::N13Click},
        {Qt::Key_Up, Qt::Key_W, 0x40, 0x04, &TForm4::N14Click},
        {Qt::Key_Down, Qt::Key_S, 0x80, 0x08, &TForm4::N15Click},
    };
    if (key == Qt::Key_Delete) {
        // Delete is passed on whatever the tree has selected.
        emit delete_requested();
        return;
    }
    for (const key_row& r : rows) {
        if (key != r.key && key != r.alt) continue;
        // A matching key does nothing unless a level-2 node is selected.
        if (!tree_ || tree_->selected_level() != 2) return;
        if (modifiers & Qt::ShiftModifier)
            stretch_region(r.shift_mask);
        else if (QGuiApplication::mouseButtons() & Qt::RightButton)
            stretch_region(r.button_mask);
        else
            (this->*r.align)();
        return;
    }
}

// Releasing any key hides the size hint.
void TForm4::FormKeyUp() { hide_hint(); }

void TForm4::FormDeactivate() {
    for (pool_slot* s : pool_) s->box->SetDesignMode(false);
    run_pending_messages();
}
